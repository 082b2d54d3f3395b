for i in $(seq 1 16384); do echo "v$i v$i"; done
echo "#"
