// The editable sheet of paper: Markdown shown as a page for article platforms, one paragraph a line for the
// others; the edited box is read back after a pause in typing or on leaving it.
import { useEffect, useRef } from "react";
import { OWN_ESCAPE_ATTR } from "../../ui/keys";
import { htmlToMarkdown, markdownToHtml, plainFromBox, plainToHtml } from "./markdown";

export interface PaperEditorProps {
  value: string;
  format: "article" | "plain";
  onChange(text: string): void;
  className?: string;
  placeholder?: string;
  singleLine?: boolean;
}

const READ_BACK_MS = 400;

export function PaperEditor({ value, format, onChange, className, placeholder, singleLine }: PaperEditorProps) {
  const box = useRef<HTMLDivElement>(null);
  const known = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const change = useRef(onChange);
  change.current = onChange;

  useEffect(() => {
    const el = box.current;
    if (!el || document.activeElement === el) return;
    if (value === known.current && el.childNodes.length) return;
    el.innerHTML = format === "article" ? markdownToHtml(value) : plainToHtml(value);
    known.current = value;
  }, [value, format]);

  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  const readBack = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    const el = box.current;
    if (!el) return;
    const text = format === "article" ? htmlToMarkdown(el) : plainFromBox(el);
    if (text !== known.current) {
      known.current = text;
      change.current(text);
    }
  };

  return (
    <div
      ref={box}
      className={className}
      role="textbox"
      aria-multiline={!singleLine}
      contentEditable
      suppressContentEditableWarning
      spellCheck={false}
      data-placeholder={placeholder}
      {...{ [OWN_ESCAPE_ATTR]: "" }}
      onInput={() => {
        if (timer.current) clearTimeout(timer.current);
        timer.current = setTimeout(readBack, READ_BACK_MS);
      }}
      onBlur={readBack}
      onPaste={(e) => {
        e.preventDefault();
        let text = e.clipboardData.getData("text/plain");
        if (singleLine) text = text.replace(/\s*\n\s*/g, " ");
        document.execCommand("insertText", false, text);
      }}
      onKeyDown={(e) => {
        if (e.key === "Escape" || (singleLine && e.key === "Enter")) {
          e.preventDefault();
          e.currentTarget.blur();
        }
      }}
    />
  );
}
