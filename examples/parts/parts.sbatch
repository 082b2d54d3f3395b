#!/bin/bash
# The parts of one netcycles run as a Slurm job array: array task I runs
# part I of N, N being the size of the array, on the cores Slurm gives it.
# All tasks write into one directory that every node sees. Submit it, and
# the merge once every part has ended well:
#
#   job=$(sbatch --parsable --export=ALL,NETWORK=net.txt,DIR=run parts.sbatch)
#   sbatch --dependency=afterok:$job --wrap \
#     'netcycles -C run --parameters PARAMETERS --merge run/parts net.txt > run/stdout'
#
#SBATCH --job-name=netcycles-parts
#SBATCH --array=1-16
#SBATCH --cpus-per-task=8
#SBATCH --output=%x-%a.log
set -euo pipefail
mkdir -p "$DIR/parts"
netcycles --part "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" \
  --threads "${SLURM_CPUS_PER_TASK:-1}" -C "$DIR/parts" ${MAX_LENGTH:+--max-length "$MAX_LENGTH"} "$NETWORK"
