# 16385 distinct names, the last one too many.
for i in $(seq 1 16385); do echo "v$i v$i"; done
echo "#"
