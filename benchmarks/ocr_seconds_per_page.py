#!/usr/bin/env python3
"""OCR speed of the real pipeline: seconds per page for a 10-page scan at 200 dpi, beside the CPU count.

Run: /usr/bin/python3 benchmarks/ocr_seconds_per_page.py [--pages N]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pages", type=int, default=10)
    ap.add_argument("--dpi", type=int, default=200)
    args = ap.parse_args()
    python = os.environ.get("QUILLMAR_PYTHON", "/usr/bin/python3")
    with tempfile.TemporaryDirectory(prefix="qm-ocr-bench-") as tmp:
        src, out = os.path.join(tmp, "scan.pdf"), os.path.join(tmp, "ocr", "bench.pdf")
        subprocess.run([python, os.path.join(ROOT, "tests/ocr/make_scanned_pdf.py"), src, "--pages", str(args.pages),
                        "--dpi", str(args.dpi)], check=True)
        started = time.monotonic()
        run = subprocess.run([python, os.path.join(ROOT, "ocr/ocr_pipeline.py"), "--in", src, "--out", out,
                              "--dpi", str(args.dpi), "--engine", "auto"], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
        elapsed = time.monotonic() - started
        last = json.loads(run.stdout.decode().strip().splitlines()[-1])
        if last.get("type") != "done":
            sys.exit("OCR failed: %s" % last)
    print("ocr: %.2f s/page (%d pages at %d dpi, %.1f s total, %d CPUs)"
          % (elapsed / args.pages, args.pages, args.dpi, elapsed, os.cpu_count() or 1))


if __name__ == "__main__":
    main()
