# A chordless ring of 1001 points: too long to be found.
for i in $(seq 0 1000); do echo "$i $(( (i+1) % 1001 ))"; done
echo "#"
