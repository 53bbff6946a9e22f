import { useMemo, useState, type CSSProperties } from "react";
import { useCoverUrl } from "../../ui/coverUrl";
import { coverKey, pickCoverPalette } from "./palette";
import { cleanCoverTitle, coverAuthorLine, fitCoverTitleSize, formatBadge } from "./title";
import "./covers.css";

/** The fields of a book record that a cover shows. */
export interface CoverBook {
  title: string;
  author?: string | null;
  format?: string | null;
  cover?: string | null;
}

export interface BookCoverProps {
  book: CoverBook;
  variant?: "grid" | "tile";
  className?: string;
}

function join(...parts: (string | false | undefined)[]): string {
  return parts.filter(Boolean).join(" ");
}

/** The book's own cover image when it has one that loads, else a flat card drawn from title and author. */
export function BookCover({ book, variant = "grid", className }: BookCoverProps) {
  const [loaded, setLoaded] = useState(false);
  const [failed, setFailed] = useState(false);
  const title = cleanCoverTitle(book.title);
  const src = useCoverUrl(failed ? null : book.cover);

  if (src) {
    return (
      <div className={join("cover-art native", className)}>
        {!loaded && <div className="cover-skeleton" aria-hidden="true" />}
        <img
          src={src}
          alt={title}
          loading="lazy"
          draggable={false}
          className={loaded ? "on" : undefined}
          onLoad={() => setLoaded(true)}
          onError={() => setFailed(true)}
        />
      </div>
    );
  }
  return <GeneratedCover book={book} title={title} variant={variant} className={className} />;
}

function GeneratedCover({ book, title, variant, className }: { book: CoverBook; title: string; variant: "grid" | "tile"; className?: string }) {
  const key = coverKey(book);
  const palette = useMemo(() => pickCoverPalette(key), [key]);
  const style = { background: palette.bg, "--cg-ink": palette.ink, "--cg-sub": palette.sub } as CSSProperties;
  return (
    <div className={join("cover-art gen", variant === "tile" && "quiet", className)} style={style}>
      <div className="cg-body">
        <div className="cg-title" style={{ fontSize: `${fitCoverTitleSize(title, variant === "tile" ? 2 : 3)}cqw` }}>
          {title}
        </div>
      </div>
      <div className="cg-author">{coverAuthorLine(book.author)}</div>
      <div className="cg-foot">
        <span className="cg-badge">{formatBadge(book.format)}</span>
      </div>
    </div>
  );
}
