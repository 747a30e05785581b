# Takes the examples out of a manual page or the README: every command line
# ("$ " and the command) with the output lines shown under it. In a page the
# examples stand between .EX and .EE, written in roff; in the README they
# stand in ```console blocks, as plain text. Writes N.cmd and N.out into dir
# for the Nth command, and exits 2 on a line it cannot read back exactly.
#
# Usage: awk -v dir=DIR -f extract_examples.awk FILE

function fail(why) {
    printf "%s:%d: %s: %s\n", FILENAME, FNR, why, $0 > "/dev/stderr"
    bad = 1
}

# The text that a line of an example block shows. Only the escapes below
# are taken; any other would show something this script cannot tell.
function unroff(s,    out, i, c, name) {
    out = ""
    while ((i = index(s, "\\")) > 0) {
        out = out substr(s, 1, i - 1)
        c = substr(s, i + 1, 1)
        s = substr(s, i + 2)
        if (c == "e") out = out "\\"
        else if (c == "-") out = out "-"
        else if (c == "&") out = out ""
        else if (c == " ") out = out " "
        else if (c == "(") {
            name = substr(s, 1, 2)
            s = substr(s, 3)
            if (name == "aq") out = out "'"
            else if (name == "dq") out = out "\""
            else if (name == "ga") out = out "`"
            else if (name == "ti") out = out "~"
            else if (name == "ha") out = out "^"
            else { fail("unknown character \\(" name); return "" }
        } else { fail("unknown escape \\" c); return "" }
    }
    return out s
}

function take(line) {
    if (substr(line, 1, 2) == "$ ") {
        n++
        printf "%s\n", substr(line, 3) > (dir "/" n ".cmd")
        printf "" > (dir "/" n ".out")
        close(dir "/" n ".cmd")
    } else if (n > first) {
        printf "%s\n", line > (dir "/" n ".out")
    }
}

BEGIN { n = 0; first = 0; block = 0 }

FILENAME ~ /\.md$/ {
    if (!block && $0 == "```console") { block = 1; first = n; next }
    if (block && $0 == "```") { block = 0; next }
    if (block) take($0)
    next
}

{
    if (!block && $0 == ".EX") { block = 1; first = n; next }
    if (block && $0 == ".EE") { block = 0; next }
    if (!block) next
    # No request or macro may stand inside a block: its line would not show.
    if ($0 ~ /^[.']/) { fail("request in an example"); next }
    line = unroff($0)
    # A trailing blank would be lost in the page; it is written "\ " or "\&".
    if ($0 ~ /[ \t]$/) fail("blank at the end of the line")
    take(line)
}

END {
    if (block) fail("example block not closed")
    exit bad ? 2 : 0
}
