#!/usr/bin/env python3
"""The pages in a real headless Chromium. The live page: cartrix-view serves
a folder in which the follow mode's files change as a player maps, and the
page must show each change within 3 s: the new zone's name, the new segments
in their colour (read back from the canvas), the player's arrow where the
last location is.

    live_page_test.py VIEWER           status and staging files written here,
                                       in the follow mode's format
    live_page_test.py VIEWER --pages   the index page and a zone's page: names
                                       as text, a new zone, drawing, pointer,
                                       keys and the height band
    live_page_test.py VIEWER --follow  cartrix --follow run by the viewer on a
                                       log that this test grows, then stopped
                                       as a player stops it (SIGINT)

Needs chromium, chromedriver and python3-selenium; nothing is fetched.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.keys import Keys

DEADLINE = 3.0  # seconds from a change of the files to the page showing it


def browser():
    options = webdriver.ChromeOptions()
    for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-quic", "--window-size=1000,700", "--force-device-scale-factor=1"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root without it
    profile = tempfile.mkdtemp(prefix="cartrix-view-profile-")
    options.add_argument("--user-data-dir=" + profile)
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    return driver, profile


def start_viewer(viewer, folder, args):
    process = subprocess.Popen([viewer, "--port", "0", "--no-open"] + args, cwd=folder,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
    line = process.stdout.readline().decode().strip()
    if not line.startswith("http://127.0.0.1:"):
        process.kill()
        raise SystemExit("FAIL: the viewer printed no address: %r" % line)
    return process, line


def wait_for(what, check, deadline=DEADLINE):
    """Polls check until it gives a true value or the deadline passes."""
    start = time.monotonic()
    while True:
        value = check()
        if value:
            print("ok: %s (%.2f s)" % (what, time.monotonic() - start))
            return value
        if time.monotonic() - start > deadline:
            raise SystemExit("FAIL: %s not within %.1f s (last: %r)" % (what, deadline, value))
        time.sleep(0.05)


# Whether a pixel within reach of a game location has the colour: nearer to
# it than to the background in every channel's sum, as the edge of a line
# drawn with smoothed edges is.
PIXEL_NEAR = """
const [x, z, r, g, b, reach] = arguments;
const background = [0xe8, 0xe4, 0xd8];
const canvas = document.getElementById('canvas');
const [px, py] = window.cartrixView.toScreen(x, z);
const ratio = canvas.width / canvas.clientWidth;
const size = 2 * reach + 1;
const data = canvas.getContext('2d').getImageData(
    Math.round(px * ratio) - reach, Math.round(py * ratio) - reach, size, size).data;
for (let i = 0; i < data.length; i += 4) {
  const toColour = Math.abs(data[i] - r) + Math.abs(data[i + 1] - g) + Math.abs(data[i + 2] - b);
  const toBackground = Math.abs(data[i] - background[0]) + Math.abs(data[i + 1] - background[1]) +
                       Math.abs(data[i + 2] - background[2]);
  if (toColour < 200 && 2 * toColour < toBackground) return true;
}
return false;
"""

PLAYER_RED = (0xD0, 0x18, 0x18)


def colour_near(driver, x, z, colour, reach=2):
    return driver.execute_script(PIXEL_NEAR, x, z, colour[0], colour[1], colour[2], reach)


def midpoint(a, b):
    return (a[0] + b[0]) / 2, (a[1] + b[1]) / 2


class WrittenFiles:
    """The follow mode's files, written the way cartrix --follow writes them:
    records appended to the staging file, the status replaced atomically."""

    def __init__(self, folder):
        self.folder = folder
        self.sequence = 0
        self.locations = []
        self.staging = b""

    def record(self, a, b, colour):
        line = "L  %d,  %d, %d,  %d,  %d, %d,  %d,  %d,  %d\r\n" % (
            a[0], a[1], a[2], b[0], b[1], b[2], colour[0], colour[1], colour[2])
        self.staging += line.encode()
        with open(os.path.join(self.folder, "CARTRIXQ.TMP"), "ab") as staging:
            staging.write(line.encode())

    def status(self, zone, zone_file, location, heading=None):
        self.sequence += 1
        self.locations = (self.locations + [{"point": list(location), "time": 1354411987 + self.sequence,
                                             "heading": heading}])[-64:]
        text = json.dumps({"format": 1, "sequence": self.sequence, "following": True,
                           "log": "eq2log_Bob.txt", "zone": zone, "zoneFile": zone_file,
                           "staging": "CARTRIXQ.TMP", "stagingBytes": len(self.staging),
                           "drawing": "outline", "colour": [0, 0, 255],
                           "locations": self.locations}, separators=(",", ":")) + "\r\n"
        new = os.path.join(self.folder, "CARTRIX.NEW")
        with open(new, "w", encoding="utf-8", newline="") as out:
            out.write(text)
        os.replace(new, os.path.join(self.folder, "CARTRIX.JSN"))

    def commit(self, zone_file):
        """A zone change: the staging file's records go to the zone file."""
        with open(os.path.join(self.folder, zone_file), "ab") as out:
            out.write(self.staging)
        self.staging = b""
        open(os.path.join(self.folder, "CARTRIXQ.TMP"), "wb").close()


def watch_live(driver, address, harbor, walk_on, enter_ruins):
    """The live page through one mapping session: the first segment of
    Qeynos Harbor (harbor holds its two ends), then walk_on() draws one more
    and gives its end, then enter_ruins() goes to Forest Ruins 4 and gives
    the two ends of an orange segment drawn there."""
    driver.get(address + "live")
    wait_for("the zone's name", lambda: driver.execute_script(
        "return window.cartrixView && window.cartrixView.zone()") == "Qeynos Harbor")
    wait_for("the first segment in blue", lambda: colour_near(
        driver, *midpoint(harbor[0], harbor[1]), (0, 0, 255)))

    # The player walks on, drawing: a new segment, and the arrow moves.
    harbor = harbor + [walk_on()]
    wait_for("the new segment in blue", lambda: colour_near(
        driver, *midpoint(harbor[1], harbor[2]), (0, 0, 255)))
    wait_for("the arrow at the new location", lambda: colour_near(
        driver, harbor[2][0], harbor[2][1], PLAYER_RED, 1))
    wait_for("the arrow gone from the old location", lambda: not colour_near(
        driver, harbor[1][0], harbor[1][1], PLAYER_RED, 1))

    # Another zone: the page goes to its map and draws its records.
    ruins = enter_ruins()
    wait_for("the new zone's name", lambda: driver.execute_script(
        "return window.cartrixView.zone()") == "Forest Ruins 4")
    wait_for("the new zone's segment in orange", lambda: colour_near(
        driver, *midpoint(ruins[0], ruins[1]), (240, 160, 0)))
    wait_for("the arrow in the new zone", lambda: colour_near(
        driver, ruins[1][0], ruins[1][1], PLAYER_RED, 1))
    errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
    if errors:
        raise SystemExit("FAIL: the page logged errors: %r" % errors)


def check_written_files(viewer, folder):
    files = WrittenFiles(folder)
    harbor = [(812, 42, -19), (846, 42, -19), (846, 88, -18)]
    files.record(harbor[0], harbor[1], (0, 0, 255))
    files.status("Qeynos Harbor", "Qeynos Harbor.txt", harbor[1])
    process, address = start_viewer(viewer, folder, [])
    driver, profile = browser()

    def walk_on():
        files.record(harbor[1], harbor[2], (0, 0, 255))
        files.status("Qeynos Harbor", "Qeynos Harbor.txt", harbor[2], heading=90.0)
        return harbor[2]

    def enter_ruins():
        files.commit("Qeynos Harbor.txt")
        ruins = [(100, 200, 5), (160, 200, 5)]
        files.record(ruins[0], ruins[1], (240, 160, 0))
        files.status("Forest Ruins 4", "Forest Ruins 4.txt", ruins[1])
        return ruins

    try:
        watch_live(driver, address, harbor[:2], walk_on, enter_ruins)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=10)


def check_index_and_zone_pages(viewer, folder):
    """The index page lists the zones, names given as text, and shows a new
    zone file without a reload; a zone's page draws the records, follows the
    pointer, the keys and the height band."""
    odd = "<i>Odd & <b>Co"
    with open(os.path.join(folder, odd + ".txt"), "wb") as out:
        out.write(b"P  1,  2, 3, 128, 127, 129, 1, <i>label</i>\r\n")
    low = [(0, 0, 0), (100, 0, 0)]
    high = [(0, 50, 40), (100, 50, 40)]
    with open(os.path.join(folder, "Keep.txt"), "wb") as out:
        out.write(b"L  0,  0, 0,  100,  0, 0,  0,  0,  255\r\n")
        out.write(b"L  0,  50, 40,  100,  50, 40,  240,  160,  0\r\n")
    process, address = start_viewer(viewer, folder, [])
    driver, profile = browser()
    try:
        driver.get(address)
        headings = lambda: driver.execute_script(
            "return [...document.querySelectorAll('main h2')].map((h) => h.textContent)")
        wait_for("the zones by name", lambda: headings() == [odd, "Keep"])
        if driver.execute_script("return document.querySelectorAll('main b, main i').length") != 0:
            raise SystemExit("FAIL: a zone's name went into the page as markup")
        with open(os.path.join(folder, "Antonica.txt"), "wb") as out:
            out.write(b"L  5,  5, 5,  6,  6, 6,  0,  0,  0\r\n")
        wait_for("a new zone without a reload", lambda: headings() == [odd, "Antonica", "Keep"])

        # A name in Windows-1252 bytes, as cartrix makes it from the log on
        # Linux, reaches its page and shows as its text.
        with open(os.path.join(os.fsencode(folder), b"Caf\xe9 Pier.txt"), "wb") as out:
            out.write(b"L  0,  0, 0,  100,  0, 0,  0,  0,  255\r\n")
        driver.get(address + "map?file=Caf%E9%20Pier.txt")
        wait_for("a Windows-1252 name on its page", lambda: driver.execute_script(
            "return window.cartrixView.zone()") == "Caf\u00e9 Pier")
        wait_for("its segment", lambda: colour_near(driver, *midpoint(*low), (0, 0, 255)))

        driver.get(address + "map?file=Keep.txt")
        wait_for("the zone page's name", lambda: driver.execute_script(
            "return window.cartrixView.zone()") == "Keep")
        wait_for("the lower segment in blue", lambda: colour_near(driver, *midpoint(*low), (0, 0, 255)))
        wait_for("the upper segment in orange", lambda: colour_near(driver, *midpoint(*high), (240, 160, 0)))
        # The pointer's game location: x and z as /loc gives them.
        px, py = driver.execute_script("return window.cartrixView.toScreen(100, 50)")
        box = driver.execute_script(
            "const b = document.getElementById('canvas').getBoundingClientRect(); return [b.left, b.top];")
        driver.execute_script(
            "const [x, y] = arguments; document.getElementById('canvas').dispatchEvent("
            "new PointerEvent('pointermove', {clientX: x, clientY: y, bubbles: true}));",
            px + box[0], py + box[1])
        wait_for("the pointer's location", lambda: driver.execute_script(
            "return document.getElementById('cursor').textContent") == "x 100.00, z 50.00")
        # The keys: "+" zooms about the middle, an arrow pans.
        before = driver.execute_script("return window.cartrixView.toScreen(0, 0)")
        centre = driver.execute_script("return window.cartrixView.toScreen(50, 25)")
        driver.find_element("id", "canvas").send_keys("+")
        after = wait_for("a zoom by +", lambda: (lambda p: p if abs(p[0] - before[0]) > 1 else None)(
            driver.execute_script("return window.cartrixView.toScreen(0, 0)")))
        expected = centre[0] + (before[0] - centre[0]) * 1.25
        if abs(after[0] - expected) > 1:
            raise SystemExit("FAIL: + zoomed to %r, not about the middle (%r)" % (after, expected))
        driver.find_element("id", "canvas").send_keys(Keys.ARROW_LEFT)
        wait_for("a pan by the left arrow", lambda: driver.execute_script(
            "return window.cartrixView.toScreen(0, 0)")[0] > after[0] + 30)
        # The height band: bounds typed in keep what lies in them.
        driver.execute_script(
            "const box = document.getElementById('high-number'); box.value = '10';"
            "box.dispatchEvent(new Event('input'));")
        wait_for("the upper segment gone outside the band", lambda: not colour_near(
            driver, *midpoint(*high), (240, 160, 0)))
        if not colour_near(driver, *midpoint(*low), (0, 0, 255)):
            raise SystemExit("FAIL: the band hid the segment that lies in it")
        errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
        if errors:
            raise SystemExit("FAIL: the page logged errors: %r" % errors)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=10)


class GrowingLog:
    """A chat log as the game writes it, a line at a time."""

    def __init__(self, path):
        self.path = path
        self.time = 1355315587
        open(path, "wb").close()

    def say(self, text):
        self.time += 7
        line = "(%d)[Wed Dec 12 12:33:07 2012] %s\r\n" % (self.time, text)
        with open(self.path, "ab") as log:
            log.write(line.encode())

    def loc(self, x, height, z, heading=87.10):
        self.say("Your location is %.2f, %.2f, %.2f.  Your orientation is %.2f, your pitch is 0.00, "
                 "and your roll is 0.00" % (x, height, z, heading))
        # The point as records hold it: first, third and second, whole.
        return round(x), round(z), round(height)


def check_follow(viewer, folder):
    logs = tempfile.mkdtemp(prefix="cartrix-view-log-")
    log = GrowingLog(os.path.join(logs, "eq2log_Bob.txt"))
    log.say("Logging to 'logs/Antonia Bayle/eq2log_Bob.txt' is now *ON*")
    log.say("You have entered Qeynos Harbor.")
    log.say('You say, "BEGIN OUTLINE COLOR 0 0 255"')
    harbor = [log.loc(812.40, -18.65, 42.10), log.loc(845.92, -18.71, 42.33)]
    process, address = start_viewer(viewer, folder, ["--follow", log.path])
    driver, profile = browser()

    def enter_ruins():
        log.say("You have entered Forest Ruins 4.")
        log.say('You say, "BEGIN PATH"')
        return [log.loc(100.00, 5.00, 200.00), log.loc(160.00, 5.00, 200.00)]

    try:
        watch_live(driver, address, harbor, lambda: log.loc(846.18, -17.93, 88.47, heading=0.0),
                   enter_ruins)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
        # A stop of the viewer stops cartrix as its follow mode ends.
        process.send_signal(signal.SIGINT)
        status = process.wait(timeout=20)
        output = process.stdout.read().decode(errors="replace")
        shutil.rmtree(logs, ignore_errors=True)
    if status != 0:
        raise SystemExit("FAIL: the viewer ended with %d, not 0; it said %r" % (status, output))
    if not output.strip():
        raise SystemExit("FAIL: the viewer showed nothing of what cartrix said")
    print("ok: stopped with 0, cartrix said %r" % output.strip())
    # What was drawn went to its zone files.
    with open(os.path.join(folder, "Qeynos Harbor.txt"), "rb") as harbor_file:
        filed = harbor_file.read()
    if b"L  846,  42, -19,  846,  88, -18,  0,  0,  255\r\n" not in filed:
        raise SystemExit("FAIL: Qeynos Harbor.txt lacks the last segment: %r" % filed)
    if not os.path.exists(os.path.join(folder, "Forest Ruins 4.txt")):
        raise SystemExit("FAIL: the stop did not file the last zone")
    print("ok: the zone files hold what the page showed")


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    viewer = os.path.abspath(sys.argv[1])
    follow = "--follow" in sys.argv[2:]
    folder = tempfile.mkdtemp(prefix="cartrix-view-live-")
    try:
        if follow:
            check_follow(viewer, folder)
        elif "--pages" in sys.argv[2:]:
            check_index_and_zone_pages(viewer, folder)
        else:
            check_written_files(viewer, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("every check passed")


if __name__ == "__main__":
    main()
