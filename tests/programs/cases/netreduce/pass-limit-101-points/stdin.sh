# A path p0 .. p100 given from its middle outwards.
echo "p50 p49"; echo "p50 p51"
for k in $(seq 1 49); do echo "p$((49-k+1)) p$((49-k))"; echo "p$((51+k-1)) p$((51+k))"; done
echo "#"
