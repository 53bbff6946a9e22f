// Model answers on screen: the small Markdown as React elements. Nothing is injected as HTML, so a text
// that holds markup shows that markup as text.
import { Fragment, type ReactNode } from "react";
import { parseMarkdownBlocks, renderInlineMarkdown, type MarkdownBlock } from "./markdown";
import "./markdown.css";

export function MarkdownInline({ text }: { text: string }) {
  return (
    <>
      {renderInlineMarkdown(text).map((t, i) =>
        t.kind === "strong" ? (
          <strong key={i}>{t.text}</strong>
        ) : t.kind === "em" ? (
          <em key={i}>{t.text}</em>
        ) : t.kind === "code" ? (
          <code key={i} className="md-inline-code">
            {t.text}
          </code>
        ) : (
          <Fragment key={i}>{t.text}</Fragment>
        ),
      )}
    </>
  );
}

function block(b: MarkdownBlock, key: number): ReactNode {
  const joined = b.lines.join(" ");
  switch (b.kind) {
    case "h": {
      const Tag = b.level <= 3 ? "h3" : b.level === 4 ? "h4" : "h5";
      return (
        <Tag key={key} className="md-h">
          <MarkdownInline text={joined} />
        </Tag>
      );
    }
    case "ul":
    case "ol": {
      const List = b.kind;
      return (
        <List key={key} className={`md-${b.kind}`}>
          {b.lines.map((l, i) => (
            <li key={i}>
              <MarkdownInline text={l} />
            </li>
          ))}
        </List>
      );
    }
    case "quote":
      return (
        <blockquote key={key} className="md-quote">
          <MarkdownInline text={joined} />
        </blockquote>
      );
    case "hr":
      return <hr key={key} className="md-hr" />;
    default:
      return (
        <p key={key} className="md-p">
          <MarkdownInline text={joined} />
        </p>
      );
  }
}

/** The blocks of a Markdown text; nothing for an empty text. */
export function MarkdownText({ text }: { text: string }) {
  const blocks = parseMarkdownBlocks(text);
  if (!blocks.length) return null;
  return <>{blocks.map(block)}</>;
}
