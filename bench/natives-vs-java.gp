# The plot of the JVM benchmark (tools/bench): native time / Java time per native, with the
# interquartile range and the target, and each native's thread scaling. `dir` names the
# directory that holds ratios.dat and threads.dat; the PNG is written there.
if (!exists("dir")) dir = "."
set terminal pngcairo size 1400,560 font ",10"
set output dir."/natives-vs-java.png"
set datafile separator "\t"
set multiplot layout 1,2

set title "Native time / pure-Java time (median, interquartile range; lower is faster)"
set style fill solid 0.6 border -1
set boxwidth 0.6
set logscale y
set yrange [0.02:5]
set ytics (0.02, 0.05, 0.1, 0.12, 0.15, 0.2, 0.25, 0.5, 1, 1.5, 2, 5)
set grid ytics
set xtics rotate by -35 left
set key top left
plot dir."/ratios.dat" using 0:2:xtic(1) with boxes title "native / Java", \
     "" using 0:2:3:4 with yerrorbars lc rgb "black" pt 0 notitle, \
     "" using 0:5 with points pt 9 ps 1.6 lc rgb "red" title "target"

set title "Native thread scaling: (throughput / threads) / single-thread throughput"
unset logscale y
set yrange [0:1.2]
set ytics auto
set xrange [0.8:9]
set xtics (1, 2, 4, 8) norotate
set xlabel "threads"
set key bottom left
columns = system("head -1 ".dir."/threads.dat | awk -F'\t' '{print NF}'")
plot for [c=2:columns] dir."/threads.dat" using 1:c with linespoints title columnheader(c), \
     0.95 with lines dt 2 lc rgb "red" title "target 0.95"
unset multiplot
