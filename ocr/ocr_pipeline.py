#!/usr/bin/env python3
"""Quillmar's OCR pipeline: turns a scanned PDF into a searchable one with OCRmyPDF and Tesseract.

Command line (every value is the argument after its option, even when it starts with "-"):
  ocr_pipeline.py --probe
  ocr_pipeline.py --in SRC --out OUT --dpi N [--max-pages N] [--resume] [--engine auto|tesseract]

Standard output carries one JSON object per line, flushed at once:
  {"type":"start","total":N}
  {"type":"progress","page":P,"total":N,"stage":"loading"|"ocr"|...,"lines":0,"ms":T}
  {"type":"warn","page":P,"message":"..."}
  {"type":"error","code":"NO_ENGINE"|"ENCRYPTED"|"BAD_ARGS"|"OCR_FAILED","message":"..."}
  {"type":"done","out":OUT,"pages":N,"engine":"tesseract","failed":[...],"bytesIn":B,"bytesOut":B,"delta":D,"ms":T}

The PDF is written to OUT.part and renamed to OUT only when complete, then the side file OUT.json, so
an interrupted run never leaves a file that looks finished. Page images are kept as they are: only an
invisible text layer is added.
"""

import importlib.util
import json
import logging
import os
import platform
import shutil
import signal
import subprocess
import sys
import time

LANGUAGES = ["chi_sim", "eng"]
FLAGS = {"--probe", "--resume"}
VALUED = {"--in", "--out", "--dpi", "--max-pages", "--engine"}


def emit(obj):
    try:
        print(json.dumps(obj, ensure_ascii=True), flush=True)
    except BrokenPipeError:
        # The host is gone: nobody is listening any more.
        os._exit(1)


def fail(code, message):
    emit({"type": "error", "code": code, "message": message})
    return 2


def parse_args(argv):
    opts = {}
    i = 0
    while i < len(argv):
        name = argv[i]
        if name in FLAGS:
            opts[name] = True
            i += 1
        elif name in VALUED:
            if i + 1 >= len(argv):
                raise ValueError("选项 %s 缺少取值" % name)
            opts[name] = argv[i + 1]
            i += 2
        else:
            raise ValueError("未知参数：%s" % name)
    return opts


def tesseract_languages():
    exe = shutil.which("tesseract")
    if not exe:
        return set()
    try:
        run = subprocess.run([exe, "--list-langs"], stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=30)
    except (OSError, subprocess.SubprocessError):
        return set()
    return {line.strip() for line in (run.stdout + run.stderr).splitlines()[1:] if line.strip()}


def tesseract_problem():
    """None when OCRmyPDF and Tesseract with Simplified Chinese can run, else why not (Chinese text)."""
    if importlib.util.find_spec("ocrmypdf") is None:
        return "未安装 OCRmyPDF（Debian: apt install ocrmypdf）"
    missing = [lang for lang in LANGUAGES if lang not in tesseract_languages()]
    if missing:
        return "Tesseract 缺少语言包：%s（Debian: apt install tesseract-ocr tesseract-ocr-chi-sim）" % ", ".join(missing)
    return None


def probe():
    # Only engines this script can run are reported: it runs Tesseract through OCRmyPDF and nothing else,
    # so "paddle" stays false even where the paddleocr module happens to be installed.
    emit({
        "engines": {
            "paddle": False,
            "tesseract": tesseract_problem() is None,
        },
        "python": platform.python_version(),
    })
    return 0


def source_stamp(src):
    st = os.stat(src)
    return {"src": os.path.abspath(src), "srcSize": st.st_size, "srcMtimeMs": int(st.st_mtime * 1000)}


def read_side(out):
    try:
        with open(out + ".json", encoding="utf-8") as f:
            side = json.load(f)
        return side if isinstance(side, dict) else None
    except (OSError, ValueError):
        return None


PARTS = set()  # partial files being written, removed when the host cancels the run


def remove_parts_and_exit(signum, _frame):
    for part in list(PARTS):
        try:
            os.unlink(part)
        except OSError:
            pass
    os._exit(128 + signum)


def write_atomic(path, write):
    part = path + ".part"
    PARTS.add(part)
    try:
        write(part)
        os.replace(part, path)
    finally:
        if os.path.exists(part):
            os.unlink(part)
        PARTS.discard(part)


def resume_reply(src, out, started):
    """The done line of a finished earlier run of the same source, or None."""
    side = read_side(out)
    if not side or not os.path.isfile(out):
        return None
    stamp = source_stamp(src)
    if any(side.get(k) != v for k, v in stamp.items()):
        return None
    emit({"type": "start", "total": side.get("pages", 0)})
    return {"type": "done", "out": out, "pages": side.get("pages", 0), "engine": side.get("engine", "tesseract"),
            "failed": side.get("failed", []), "bytesIn": side.get("bytesIn", 0),
            "bytesOut": side.get("bytesOut", os.path.getsize(out)), "delta": side.get("delta", 0.0),
            "ms": int((time.monotonic() - started) * 1000)}


class PageWarnings(logging.Handler):
    """Turns OCRmyPDF's per-page warnings into warn lines and remembers pages left without text."""

    SKIPPED = ("took too long",)

    def __init__(self):
        super().__init__(logging.WARNING)
        self.failed = []

    def emit(self, record):
        page = getattr(record, "pageno", None)
        if not isinstance(page, int):
            return
        message = record.getMessage().strip()
        emit({"type": "warn", "page": page, "message": message})
        if any(word in message.lower() for word in self.SKIPPED) and page not in self.failed:
            self.failed.append(page)


class ProgressBar:
    """OCRmyPDF's progress-bar protocol, reported as progress lines. OCRmyPDF loads this file a second
    time as its plugin, so the run's page count and start time travel in the environment."""

    STAGES = {"OCR": "ocr", "Image processing": "ocr", "Scanning contents": "loading"}

    def __init__(self, *, total=None, desc=None, unit=None, disable=False, unit_scale=1, **_kw):
        desc = (desc or "").strip()
        self.stage = self.STAGES.get(desc, desc.lower() or "ocr")
        self.scale = unit_scale or 1
        self.count = 0
        self.total = int(os.environ.get("QM_OCR_TOTAL", "0"))
        self.started = float(os.environ.get("QM_OCR_STARTED", time.monotonic()))

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        return False

    def update(self, n=1, *, completed=None):
        self.count = completed if completed is not None else self.count + (n or 0)
        emit({"type": "progress", "page": min(int(self.count * self.scale), self.total), "total": self.total,
              "stage": self.stage, "lines": 0, "ms": int((time.monotonic() - self.started) * 1000)})


if __name__ != "__main__":
    import ocrmypdf as _ocrmypdf

    @_ocrmypdf.hookimpl
    def get_progressbar_class():
        return ProgressBar


def run(opts):
    started = time.monotonic()
    src, out = opts.get("--in"), opts.get("--out")
    if not src or not out:
        return fail("BAD_ARGS", "缺少 --in 或 --out")
    try:
        dpi = int(opts.get("--dpi", "200"))
        max_pages = int(opts.get("--max-pages", "0"))
    except ValueError:
        return fail("BAD_ARGS", "--dpi 与 --max-pages 须为整数")
    engine = opts.get("--engine", "auto") or "auto"
    if engine not in ("auto", "tesseract"):
        return fail("BAD_ARGS", "不支持的引擎：%s（只能用 tesseract）" % engine)
    if not os.path.isfile(src):
        return fail("OCR_FAILED", "源文件不存在：%s" % src)

    if opts.get("--resume"):
        reply = resume_reply(src, out, started)
        if reply:
            emit(reply)
            return 0

    problem = tesseract_problem()
    if problem:
        return fail("NO_ENGINE", problem)

    import ocrmypdf
    import pikepdf

    try:
        with pikepdf.open(src) as pdf:
            page_count = len(pdf.pages)
    except pikepdf.PasswordError:
        return fail("ENCRYPTED", "PDF 已加密，无法识别")
    except pikepdf.PdfError as e:
        return fail("OCR_FAILED", "无法读取 PDF：%s" % e)
    total = min(page_count, max_pages) if max_pages > 0 else page_count
    emit({"type": "start", "total": total})
    emit({"type": "progress", "page": 0, "total": total, "stage": "loading", "lines": 0,
          "ms": int((time.monotonic() - started) * 1000)})

    warnings = PageWarnings()
    logging.getLogger("ocrmypdf").addHandler(warnings)
    os.environ["QM_OCR_TOTAL"] = str(total)
    os.environ["QM_OCR_STARTED"] = repr(started)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)

    extra = {}
    page_timeout = os.environ.get("QUILLMAR_OCR_PAGE_TIMEOUT")  # seconds a page may take (OCRmyPDF: 180)
    if page_timeout:
        extra["tesseract_timeout"] = float(page_timeout)

    def ocr_into(part):
        ocrmypdf.ocr(src, part, language=LANGUAGES, skip_text=True, output_type="pdf", optimize=0, **extra,
                     oversample=dpi, pages=("1-%d" % total) if max_pages > 0 else None, progress_bar=True,
                     plugins=[os.path.abspath(__file__)], jobs=os.cpu_count() or 1)

    try:
        write_atomic(out, ocr_into)
    except ocrmypdf.exceptions.EncryptedPdfError:
        return fail("ENCRYPTED", "PDF 已加密，无法识别")
    except ocrmypdf.exceptions.MissingDependencyError as e:
        return fail("NO_ENGINE", "缺少 OCR 组件：%s" % e)
    except Exception as e:  # noqa: BLE001 - every other failure is reported, never a traceback
        return fail("OCR_FAILED", "识别失败：%s" % (str(e) or type(e).__name__))

    bytes_in, bytes_out = os.path.getsize(src), os.path.getsize(out)
    side = dict(source_stamp(src), pages=total, engine="tesseract", failed=sorted(warnings.failed),
                bytesIn=bytes_in, bytesOut=bytes_out, delta=(bytes_out - bytes_in) / bytes_in if bytes_in else 0.0,
                createdAt=int(time.time() * 1000))

    def write_side(part):
        with open(part, "w", encoding="utf-8") as f:
            json.dump(side, f, ensure_ascii=False)

    write_atomic(out + ".json", write_side)
    emit({"type": "done", "out": out, "pages": total, "engine": "tesseract", "failed": side["failed"],
          "bytesIn": bytes_in, "bytesOut": bytes_out, "delta": side["delta"],
          "ms": int((time.monotonic() - started) * 1000)})
    return 0


def main(argv):
    try:
        opts = parse_args(argv)
    except ValueError as e:
        return fail("BAD_ARGS", str(e))
    if opts.get("--probe"):
        return probe()
    signal.signal(signal.SIGTERM, remove_parts_and_exit)
    return run(opts)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
