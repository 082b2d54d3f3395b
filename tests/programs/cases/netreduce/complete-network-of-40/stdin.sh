# Every pair of 40 points linked: the first point subsumes all the others.
for i in $(seq 1 40); do for j in $(seq $((i + 1)) 40); do echo "k$i k$j"; done; done
echo "#"
