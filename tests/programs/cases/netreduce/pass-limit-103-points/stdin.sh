# A path p0 .. p102 given from its middle outwards.
echo "p51 p50"; echo "p51 p52"
for k in $(seq 1 50); do echo "p$((50-k+1)) p$((50-k))"; echo "p$((52+k-1)) p$((52+k))"; done
echo "#"
