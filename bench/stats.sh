# Shared by the bench scripts: the median and the spread of repeated timings.
#   median 1.2 1.0 1.4     -> 1.2
#   spread 1.2 1.0 1.4     -> 1.00-1.40 (SPREAD_DIGITS, default 2, after the point)
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
spread() {
  printf '%s\n' "$@" | sort -g |
    awk -v d="${SPREAD_DIGITS:-2}" 'NR==1 {lo=$1} {hi=$1} END {printf "%.*f-%.*f", d, lo, d, hi}'
}
