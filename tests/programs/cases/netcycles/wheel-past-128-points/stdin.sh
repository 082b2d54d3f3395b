# A wheel of 160 ring points around hub 1: sets of more than 128 points'
# words, and a start point of many neighbours, whose tasks the threads take
# in runs.
for i in $(seq 2 161); do
  echo "1 $i"
  echo "$i $(( i == 161 ? 2 : i + 1 ))"
done
echo "#"
