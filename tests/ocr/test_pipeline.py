"""Tests of ocr/ocr_pipeline.py: its command line and protocol, and a real OCR run on a generated scan."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(ROOT, "ocr", "ocr_pipeline.py")
MAKE_SCAN = os.path.join(HERE, "make_scanned_pdf.py")
PYTHON = os.environ.get("QUILLMAR_PYTHON", "/usr/bin/python3")

sys.path.insert(0, os.path.join(ROOT, "ocr"))
import ocr_pipeline  # noqa: E402


def run(args, env=None, timeout=300):
    proc = subprocess.run([PYTHON, SCRIPT] + args, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout,
                          env=env)
    lines = [json.loads(line) for line in proc.stdout.decode("utf-8").splitlines() if line.strip()]
    return proc.returncode, lines


def engine_ready():
    return shutil.which("pdftotext") is not None and ocr_pipeline.tesseract_problem() is None


class CommandLine(unittest.TestCase):
    def test_values_may_start_with_a_dash(self):
        opts = ocr_pipeline.parse_args(["--in", "-x.pdf", "--out", "--y", "--dpi", "200", "--resume"])
        self.assertEqual(opts, {"--in": "-x.pdf", "--out": "--y", "--dpi": "200", "--resume": True})

    def test_bad_arguments_answer_one_error_line(self):
        for args in (["--in"], ["--bogus", "1"], ["--in", "a.pdf"], ["--in", "a", "--out", "b", "--dpi", "x"],
                     ["--in", "a", "--out", "b", "--engine", "magic"], ["--in", "a", "--out", "b", "--engine", "paddle"]):
            code, lines = run(args)
            self.assertNotEqual(code, 0)
            self.assertEqual(len(lines), 1, args)
            self.assertEqual(lines[0]["type"], "error")
            self.assertEqual(lines[0]["code"], "BAD_ARGS")

    def test_probe_reply(self):
        code, lines = run(["--probe"])
        self.assertEqual(code, 0)
        self.assertEqual(set(lines[0]), {"engines", "python"})
        self.assertIsInstance(lines[0]["engines"]["tesseract"], bool)
        self.assertIsInstance(lines[0]["engines"]["paddle"], bool)

    def test_probe_reports_only_engines_the_pipeline_runs(self):
        # an importable paddleocr module does not make "paddle" an engine: the pipeline never runs it
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "paddleocr.py"), "w") as f:
                f.write("")
            env = dict(os.environ, PYTHONPATH=tmp)
            _, lines = run(["--probe"], env=env)
            self.assertIs(lines[0]["engines"]["paddle"], False)

    def test_no_tesseract_means_no_engine(self):
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "a.pdf")
            with open(src, "wb") as f:
                f.write(b"%PDF-1.4\n")
            env = dict(os.environ, PATH=tmp)
            _, lines = run(["--probe"], env=env)
            self.assertFalse(lines[0]["engines"]["tesseract"])
            code, lines = run(["--in", src, "--out", os.path.join(tmp, "o.pdf"), "--dpi", "200"], env=env)
            self.assertNotEqual(code, 0)
            self.assertEqual([(l["type"], l["code"]) for l in lines], [("error", "NO_ENGINE")])
            self.assertFalse(os.path.exists(os.path.join(tmp, "o.pdf")))


@unittest.skipUnless(engine_ready(), "needs ocrmypdf, tesseract-ocr-chi-sim and poppler-utils")
class RealOcr(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="qm-ocr-")
        cls.src = os.path.join(cls.tmp, "scan.pdf")
        subprocess.run([PYTHON, MAKE_SCAN, cls.src, "--pages", "2", "--dpi", "200"], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def page_text(self, pdf, page):
        return subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), pdf, "-"], capture_output=True,
                              check=True).stdout.decode("utf-8")

    def test_scan_becomes_searchable_and_resume_answers_at_once(self):
        import pikepdf

        out = os.path.join(self.tmp, "ocr", "bk1.pdf")
        self.assertEqual(self.page_text(self.src, 1).strip(), "", "the fixture has no text layer")
        code, lines = run(["--in", self.src, "--out", out, "--dpi", "200", "--max-pages", "1", "--resume",
                           "--engine", "auto"])
        self.assertEqual(code, 0, lines)
        self.assertEqual(lines[0], {"type": "start", "total": 1})
        self.assertEqual(lines[1]["stage"], "loading")
        self.assertIn("ocr", [l.get("stage") for l in lines if l["type"] == "progress"])
        done = lines[-1]
        self.assertEqual(done["type"], "done")
        self.assertEqual((done["out"], done["pages"], done["engine"], done["failed"]), (out, 1, "tesseract", []))
        self.assertEqual(done["bytesOut"], os.path.getsize(out))

        text = "".join(self.page_text(out, 1).split())
        for word in ("识别", "时习", "君子"):
            self.assertIn(word, text)
        self.assertEqual(self.page_text(out, 2).strip(), "", "pages past --max-pages are left alone")
        self.assertTrue(os.path.exists(out + ".json"))
        self.assertFalse([n for n in os.listdir(os.path.dirname(out)) if n.endswith(".part")])

        with pikepdf.open(self.src) as a, pikepdf.open(out) as b:
            self.assertEqual(len(a.pages), len(b.pages))
            for pa, pb in zip(a.pages, b.pages):
                ia, ib = list(pa.images.values())[0], list(pb.images.values())[0]
                self.assertEqual(ia.read_raw_bytes(), ib.read_raw_bytes(), "page images are untouched")

        started = time.monotonic()
        code, again = run(["--in", self.src, "--out", out, "--dpi", "200", "--max-pages", "1", "--resume"])
        self.assertLess(time.monotonic() - started, 5)
        self.assertEqual([l["type"] for l in again], ["start", "done"])
        self.assertEqual(again[1]["out"], out)

    def test_pages_that_time_out_are_warned_and_listed(self):
        out = os.path.join(self.tmp, "slow.pdf")
        env = dict(os.environ, QUILLMAR_OCR_PAGE_TIMEOUT="0.001")
        code, lines = run(["--in", self.src, "--out", out, "--dpi", "200", "--max-pages", "1"], env=env)
        self.assertEqual(code, 0, lines)
        self.assertEqual([l["page"] for l in lines if l["type"] == "warn"], [1])
        self.assertEqual(lines[-1]["type"], "done")
        self.assertEqual(lines[-1]["failed"], [1])

    def test_broken_pdf_fails_without_output(self):
        bad = os.path.join(self.tmp, "bad.pdf")
        with open(bad, "wb") as f:
            f.write(b"%PDF-1.4\nnot really a pdf")
        out = os.path.join(self.tmp, "bad-out.pdf")
        code, lines = run(["--in", bad, "--out", out, "--dpi", "200"])
        self.assertNotEqual(code, 0)
        self.assertEqual(lines[-1]["type"], "error")
        self.assertEqual(lines[-1]["code"], "OCR_FAILED")
        self.assertFalse(os.path.exists(out) or os.path.exists(out + ".part"))


if __name__ == "__main__":
    unittest.main()
