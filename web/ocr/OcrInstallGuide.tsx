// How to install the local OCR environment: a dialog over the whole page with commands to copy.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { LINUX_FONTS_COMMAND, unixCommand, windowsCommand, windowsMirrorCommand } from "./installCommands";
import { useOcrProbe } from "./ocrQueue";
import { ESCAPE_DIALOG, useEscapeLayer } from "../ui/keys";

export interface OcrInstallGuideProps {
  open: boolean;
  onClose(): void;
}

const COPIED_MS = 1400;

function CopyButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      return; // nothing was copied: the button stays as it was
    }
    setCopied(true);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  return (
    <button type="button" className="btn ocr-guide-copy" onClick={() => void copy()}>
      {copied ? "✓ 已复制" : "复制"}
    </button>
  );
}

function Command({ text }: { text: string }) {
  return (
    <div className="ocr-guide-cmd">
      <code>{text}</code>
      <CopyButton text={text} />
    </div>
  );
}

export function OcrInstallGuide({ open, onClose }: OcrInstallGuideProps) {
  const probe = useOcrProbe();
  const close = useRef(onClose);
  close.current = onClose;

  // Escape closes the guide before any layer beneath it.
  useEscapeLayer(open, () => close.current(), ESCAPE_DIALOG);

  if (!open || typeof document === "undefined") return null;
  return createPortal(
    <div className="ocr-guide-mask" onPointerDown={() => onClose()}>
      <div className="ocr-guide" role="dialog" aria-label="OCR 环境安装指引" onPointerDown={(e) => e.stopPropagation()}>
        <div className="ocr-guide-head">
          <h3>安装 OCR 环境</h3>
          <button type="button" className="ocr-guide-x" title="关闭" onClick={onClose}>
            ×
          </button>
        </div>
        <p className="ocr-guide-lead">
          扫描版 PDF 需要先装一个本地 OCR 引擎（Python + PP-OCRv5，约 1GB，一次性）。 装好就能搜索、划线、导出批注，<b>原图不会改动</b>。
        </p>
        {probe && !probe.available && <p className="ocr-guide-why">当前状态：{probe.detail}</p>}
        <section className="ocr-guide-block">
          <h4>Windows（PowerShell，一行）</h4>
          <Command text={windowsCommand()} />
          <p className="ocr-guide-note">
            大陆网络建议改用 <code>{windowsMirrorCommand()}</code>
          </p>
        </section>
        <section className="ocr-guide-block">
          <h4>macOS / Linux（bash）</h4>
          <Command text={unixCommand()} />
          <p className="ocr-guide-note">
            Linux 还需 <code>{LINUX_FONTS_COMMAND}</code>，否则中文会变方块
          </p>
        </section>
        <section className="ocr-guide-faq">
          <h4>常见问题</h4>
          <p>
            <b>下载超时</b>：换上面的镜像源重试；模型首次约 800MB，中断后可续传。
          </p>
          <p>
            <b>提示找不到 Python</b>：需要 Python 3.10~3.13；装完把路径写进<code>D:\QuillmarData\ocr.json</code>（macOS/Linux 为 <code>~/.quillmar/ocr.json</code>）。
          </p>
          <p>
            <b>识别慢</b>：部分 CPU 与 Paddle 的 oneDNN 不兼容，Quillmar 已自动关闭它以保稳定。
          </p>
        </section>
        <div className="ocr-guide-foot">
          <button type="button" className="btn primary ocr-guide-ok" onClick={onClose}>
            知道了
          </button>
          <span>完整文档见官网「帮助 / OCR 环境安装指引」</span>
        </div>
      </div>
    </div>,
    document.body,
  );
}
