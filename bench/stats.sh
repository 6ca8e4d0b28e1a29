# Shared by the bench scripts: the time a command takes, and the median and the
# spread of repeated timings.
#   seconds CMD ARGS...    -> 1.234 (the command's wall time)
#   median 1.2 1.0 1.4     -> 1.2
#   spread 1.2 1.0 1.4     -> 1.00-1.40 (SPREAD_DIGITS, default 2, after the point)
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
spread() {
  printf '%s\n' "$@" | sort -g |
    awk -v d="${SPREAD_DIGITS:-2}" 'NR==1 {lo=$1} {hi=$1} END {printf "%.*f-%.*f", d, lo, d, hi}'
}

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
