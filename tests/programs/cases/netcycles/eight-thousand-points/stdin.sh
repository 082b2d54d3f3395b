# 8192 distinct names, the most netcycles takes, in a path.
for i in $(seq 1 8191); do echo "$i $((i + 1))"; done
echo "#"
