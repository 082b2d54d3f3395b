for i in $(seq 1 8193); do echo "$i $i"; done
echo "#"
