// The copy editor's Markdown: text to page markup for the editable sheet, and the edited page back to text.

const escape = (t: string) => t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

/** Escaped text with `code`, **bold** and *italic* (single stars not part of a double pair). */
export function inlineMarkdown(text: string): string {
  return escape(text)
    .replace(/`([^`]+)`/g, "<code>$1</code>")
    .replace(/\*\*([^*]+?)\*\*/g, "<strong>$1</strong>")
    .replace(/(^|[^*])\*([^*\n]+?)\*(?!\*)/g, "$1<em>$2</em>");
}

/** Markdown text as page markup: headings, rules, one-line quotes, bulleted and numbered lists, paragraphs. */
export function markdownToHtml(text: string): string {
  const out: string[] = [];
  let para: string[] = [];
  let list: "ul" | "ol" | null = null;
  const endPara = () => {
    if (para.length) out.push(`<p>${para.map(inlineMarkdown).join("<br>")}</p>`);
    para = [];
  };
  const endList = () => {
    if (list) out.push(`</${list}>`);
    list = null;
  };
  const item = (kind: "ul" | "ol", body: string) => {
    endPara();
    if (list !== kind) {
      endList();
      out.push(`<${kind}>`);
      list = kind;
    }
    out.push(`<li>${inlineMarkdown(body)}</li>`);
  };
  for (const raw of text.replace(/\r\n?/g, "\n").split("\n")) {
    const line = raw.replace(/\s+$/, "");
    let m: RegExpMatchArray | null;
    if (!line) {
      endPara();
      endList();
    } else if ((m = line.match(/^(#{1,4})\s+(.*)$/))) {
      endPara();
      endList();
      const level = Math.min(3, m[1].length);
      out.push(`<h${level}>${inlineMarkdown(m[2])}</h${level}>`);
    } else if (/^(-{3,}|\*{3,}|_{3,})$/.test(line)) {
      endPara();
      endList();
      out.push("<hr>");
    } else if ((m = line.match(/^\s*> ?(.*)$/))) {
      endPara();
      endList();
      out.push(`<blockquote>${inlineMarkdown(m[1])}</blockquote>`);
    } else if ((m = line.match(/^\s*[-*+]\s+(.*)$/))) item("ul", m[1]);
    else if ((m = line.match(/^\s*\d+[.)]\s+(.*)$/))) item("ol", m[1]);
    else {
      endList();
      para.push(line);
    }
  }
  endPara();
  endList();
  return out.join("");
}

/** Each line its own paragraph, an empty line a paragraph holding a line break. */
export function plainToHtml(text: string): string {
  if (!text) return "";
  return text
    .split("\n")
    .map((l) => (l ? `<p>${escape(l)}</p>` : "<p><br></p>"))
    .join("");
}

const nbsp = (t: string) => t.replace(/\u00a0/g, " ");

function inlineOf(node: Node): string {
  if (node.nodeType === Node.TEXT_NODE) return nbsp(node.textContent ?? "");
  if (node.nodeType !== Node.ELEMENT_NODE) return "";
  const el = node as Element;
  const tag = el.tagName;
  if (tag === "BR") return "\n";
  if (tag === "IMG") return "";
  const inner = Array.from(el.childNodes).map(inlineOf).join("");
  const wrap = (mark: string) => (inner.trim() ? `${mark}${inner}${mark}` : inner);
  if (tag === "STRONG" || tag === "B") return wrap("**");
  if (tag === "EM" || tag === "I") return wrap("*");
  if (tag === "CODE") return wrap("`");
  return inner;
}

function blockOf(node: Node): string {
  if (node.nodeType !== Node.ELEMENT_NODE) return inlineOf(node);
  const el = node as Element;
  const tag = el.tagName;
  if (tag === "H1") return "# " + inlineOf(el).trim();
  if (tag === "H2") return "## " + inlineOf(el).trim();
  if (tag === "H3" || tag === "H4") return "### " + inlineOf(el).trim();
  if (tag === "UL" || tag === "OL") {
    const items = Array.from(el.children)
      .filter((c) => c.tagName === "LI")
      .map((li) => inlineOf(li).replace(/\n/g, " ").trim())
      .filter(Boolean);
    return items.map((t, i) => (tag === "UL" ? `- ${t}` : `${i + 1}. ${t}`)).join("\n");
  }
  if (tag === "BLOCKQUOTE")
    return inlineOf(el)
      .split("\n")
      .map((l) => "> " + l)
      .join("\n");
  if (tag === "HR") return "---";
  if (tag === "PRE") return "```\n" + nbsp(el.textContent ?? "") + "\n```";
  return inlineOf(el);
}

/** The editable box's top-level nodes back to Markdown, blocks joined by a blank line. */
export function htmlToMarkdown(root: Node): string {
  return Array.from(root.childNodes)
    .filter((n) => (n.nodeType === Node.ELEMENT_NODE && ["HR"].includes((n as Element).tagName)) || (n.textContent ?? "").trim() !== "")
    .map(blockOf)
    .join("\n\n");
}

/** The box's visible text: non-breaking spaces as spaces, at most one blank line, no outer line breaks. */
export function plainFromText(text: string): string {
  return nbsp(text)
    .replace(/\n{3,}/g, "\n\n")
    .replace(/^\n+|\n+$/g, "");
}

/** The plain box's text: one line per top-level paragraph (a paragraph holding only a break is empty). */
export function plainFromBox(root: Node): string {
  const lines = Array.from(root.childNodes).map((n) => {
    const t = inlineOf(n);
    return n.nodeType === Node.ELEMENT_NODE ? t.replace(/\n$/, "") : t;
  });
  return plainFromText(lines.join("\n"));
}
