# The hand-written script that the dense-walk benchmark measures Cartrix
# against. For each location report it cuts the three numbers as Cartrix does
# (the text between the separators less its last character, commas removed),
# rounds each half up, and prints an L record from the previous point to this
# one (coordinates in the order first, third, second; CR LF). BEGIN sentences
# set the colour, END sentences and zone lines cut the chain (an area notice,
# "You have entered an area ..." or "... an Arena ...", is not a zone line);
# records are not split by zone. Usage: mawk -f reference.awk LOG > records.txt

# CR ends a line; the LF after it starts the next record and does no harm.
BEGIN { RS = "\r" }

function floor(v,   f) { f = int(v); return f > v ? f - 1 : f }
function field(n) { return n < 0 ? n : " " n }
function byte(n) { n = floor(n) % 256; return n < 0 ? n + 256 : n }

(p = index($0, "] Your location is ")) {
    t = substr($0, p + 19)
    i = index(t, ", "); a = substr(t, 1, i - 2); t = substr(t, i + 2)
    i = index(t, ", "); b = substr(t, 1, i - 2); t = substr(t, i + 2) "  "
    i = index(t, ".  "); c = substr(t, 1, i - 2)
    gsub(/,/, "", a); gsub(/,/, "", b); gsub(/,/, "", c)
    x = floor(a + 0.5); y = floor(b + 0.5); z = floor(c + 0.5)
    point = field(x) ", " field(z) ", " field(y)
    if (drawing) {
        if (previous != "") printf "L %s, %s, %s\r\n", previous, point, colour
        previous = point
    }
    next
}

/\] You say, ?"BEGIN / {
    u = toupper($0)
    i = index(u, "BEGIN "); t = substr(u, i + 6, length(u) - i - 6)
    word = substr(t, 1, index(t " ", " ") - 1)
    r = g = bl = 0
    if (word == "OUTLINE") drawing = 1
    if (word == "PATH") { drawing = 1; r = 240; g = 160 }
    if (i = index(u, "COLOR ")) {
        split(substr(u, i + 6, length(u) - i - 6), v, " ")
        r = byte(v[1]); g = byte(v[2]); bl = byte(v[3])
    }
    colour = field(r) ", " field(g) ", " field(bl)
}

/\] You say, ?"END / { drawing = 0; previous = "" }

(p = index($0, "] You have entered ")) {
    t = substr($0, p + 19); sub(/^ +/, "", t)
    if (substr(t, 1, 8) != "an area " && substr(t, 1, 9) != "an Arena ") {
        drawing = 0; previous = ""
    }
}
