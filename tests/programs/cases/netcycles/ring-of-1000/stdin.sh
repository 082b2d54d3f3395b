# A chordless ring of exactly 1000 points is found.
for i in $(seq 0 999); do echo "$i $(( (i+1) % 1000 ))"; done
echo "#"
