#!/usr/bin/env python3
"""Benchmark of cartrix-view: the time from opening a zone's page in headless
Chromium to its first full draw, for a zone of many segments, and the
server's peak memory while it serves that page and the index page (counts
and small picture) of the folder. Not a test: nothing here passes or fails a
build. See bench/README.md.

    bench/view.py VIEWER [--segments N] [--runs N] [--dir DIR]

Needs Debian's chromium, chromium-driver and python3-selenium (run it with
/usr/bin/python3).
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def make_zone(path, segments):
    """A walk of whole-number points in chains of a few hundred segments,
    each chain in its own colour, with a label now and then, as cartrix
    writes them."""
    rng = random.Random(18)
    colours = [(0, 0, 0), (240, 160, 0), (0, 0, 255), (80, 200, 80), (255, 255, 255)]
    x, z, h = 0, 0, 0
    with open(path, "w", newline="") as out:
        lines = []
        written = 0
        while written < segments:
            colour = colours[rng.randrange(len(colours))]
            for _ in range(min(rng.randrange(100, 600), segments - written)):
                nx, nz, nh = x + rng.randrange(-30, 31), z + rng.randrange(-30, 31), h + rng.randrange(-2, 3)
                nx, nz = max(-20000, min(20000, nx)), max(-20000, min(20000, nz))
                lines.append("L  %d,  %d, %d,  %d,  %d, %d,  %d,  %d,  %d\r\n"
                             % (x, z, h, nx, nz, nh, colour[0], colour[1], colour[2]))
                x, z, h = nx, nz, nh
                written += 1
            lines.append("P  %d,  %d, %d, 128, 127, 129, 1, Spot %d\r\n" % (x, z, h, written))
            if len(lines) > 10000:
                out.write("".join(lines))
                lines = []
        out.write("".join(lines))


def browser(profile):
    options = webdriver.ChromeOptions()
    for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-quic", "--window-size=1000,700", "--user-data-dir=" + profile):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    return webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                            options=options)


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("viewer")
    parser.add_argument("--segments", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--dir", default=None)
    args = parser.parse_args()
    folder = args.dir or tempfile.mkdtemp(prefix="cartrix-view-bench-")
    os.makedirs(folder, exist_ok=True)
    zone = os.path.join(folder, "Bench Zone.txt")
    if not os.path.exists(zone):
        make_zone(zone, args.segments)
    server = subprocess.Popen([os.path.abspath(args.viewer), "--port", "0", "--no-open"], cwd=folder,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
    address = server.stdout.readline().decode().strip()
    times = []
    try:
        for run in range(args.runs):
            profile = tempfile.mkdtemp(prefix="cartrix-view-bench-profile-")
            driver = browser(profile)
            try:
                driver.get(address + "map?file=Bench%20Zone.txt")
                deadline = time.monotonic() + 120
                drawn = None
                while drawn is None and time.monotonic() < deadline:
                    drawn = driver.execute_script(
                        "return window.cartrixView && window.cartrixView.timings.firstFullDraw")
                    time.sleep(0.02)
                segments = driver.execute_script("return document.getElementById('state').textContent")
                times.append(drawn / 1000.0)
                print("run %d: first full draw %.3f s after navigation start (%s)" % (run + 1, drawn / 1000.0, segments))
                if run == 0:
                    driver.get(address)  # the index page: counts and the small picture
                    time.sleep(3)
            finally:
                driver.quit()
                shutil.rmtree(profile, ignore_errors=True)
        size = os.path.getsize(zone)
        print("zone file: %d segments, %.1f MiB" % (args.segments, size / 1048576.0))
        print("first full draw: median %.3f s, best %.3f s, worst %.3f s over %d runs"
              % (statistics.median(times), min(times), max(times), len(times)))
        print("server peak memory (VmHWM): %.1f MiB" % (peak_kib(server.pid) / 1024.0))
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
