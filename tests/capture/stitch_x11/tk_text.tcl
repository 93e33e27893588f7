# A Tk text with a scroll bar beside it, for the scrolling tests. Arguments: FILE X Y
# COLUMNS ROWS [end] ("end": the view starts at the document's end). When shown it prints
# "READY <text window> <text inside x y w h> <scroll bar x y w h>", the inside being the
# text less its border and focus ring.
lassign $argv path x y cols rows where
wm title . "tk text"
wm geometry . +$x+$y
text .t -width $cols -height $rows -wrap none -font {Courier 10} -yscrollcommand {.s set}
scrollbar .s -command {.t yview}
pack .s -side right -fill y
pack .t -side left -fill both -expand 1
set f [open $path]
.t insert end [read $f]
close $f
after 500 {
    if {$where eq "end"} { .t see end }
    update idletasks
    set inset [expr {[.t cget -borderwidth] + [.t cget -highlightthickness]}]
    puts "READY [winfo id .t] [expr {[winfo rootx .t] + $inset}] [expr {[winfo rooty .t] + $inset}]\
 [expr {[winfo width .t] - 2 * $inset}] [expr {[winfo height .t] - 2 * $inset}]\
 [winfo rootx .s] [winfo rooty .s] [winfo width .s] [winfo height .s]"
    flush stdout
}
