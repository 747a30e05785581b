# What a terminal shows of a program's output: a CR returns to the start of
# the line and what follows overwrites it, a bell shows nothing. So CR LF
# shows as a line end, and a progress count that rewrites itself shows its
# last value. A last line without a line end shows like any other.

{
    gsub(/\007/, "")
    shown = ""
    n = split($0, parts, "\r")
    for (i = 1; i <= n; i++)
        shown = parts[i] substr(shown, length(parts[i]) + 1)
    print shown
}
