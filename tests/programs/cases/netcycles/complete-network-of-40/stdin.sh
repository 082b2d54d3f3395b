# Every pair of 40 points linked: the only chordless cycles are the
# C(40, 3) = 9880 triangles.
for i in $(seq 1 40); do for j in $(seq $((i + 1)) 40); do echo "$i $j"; done; done
echo "#"
