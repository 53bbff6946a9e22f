// A one-page PDF around a JPEG picture, with an optional link area; written byte by byte, no library.

export interface PdfLink {
  /** In the image's pixels, y from the top. */
  x: number;
  y: number;
  w: number;
  h: number;
  url: string;
}

export interface SinglePagePdfOptions {
  margin?: number;
  imageWidth: number;
  imageHeight: number;
  pageWidth?: number;
  pageHeight?: number;
  title?: string;
  link?: PdfLink;
}

/** A PDF text string: printable ASCII as a literal, anything else as UTF-16BE hex with a byte-order mark. */
export function pdfTextString(text: string): string {
  if (/^[\x20-\x7e]*$/.test(text)) return "(" + text.replace(/[\\()]/g, (c) => "\\" + c) + ")";
  let hex = "<FEFF";
  for (let i = 0; i < text.length; i++) hex += text.charCodeAt(i).toString(16).toUpperCase().padStart(4, "0");
  return hex + ">";
}

const f2 = (n: number) => n.toFixed(2);

export function writeSinglePagePdf(jpeg: Uint8Array, options: SinglePagePdfOptions): Uint8Array {
  const margin = options.margin ?? 24;
  const s = Math.max(1, Math.round(options.imageWidth));
  const r = Math.max(1, Math.round(options.imageHeight));
  const PW = options.pageWidth ?? Math.max(200, s * 0.75 + 2 * margin);
  const PH = options.pageHeight ?? Math.max(200, r * 0.75 + 2 * margin);
  const u = Math.min((PW - 2 * margin) / s, (PH - 2 * margin) / r);
  const dw = s * u;
  const dh = r * u;
  const ox = (PW - dw) / 2;
  const oy = (PH - dh) / 2;
  const draw = `q\n${f2(dw)} 0 0 ${f2(dh)} ${f2(ox)} ${f2(oy)} cm\n/Im0 Do\nQ\n`;
  const link = options.link;

  const ascii = new TextEncoder();
  const parts: Uint8Array[] = [];
  let size = 0;
  const put = (p: string | Uint8Array) => {
    const b = typeof p === "string" ? ascii.encode(p) : p;
    parts.push(b);
    size += b.length;
  };
  const offsets: number[] = [];
  const object = (n: number, body: string) => {
    offsets[n] = size;
    put(`${n} 0 obj\n${body}\nendobj\n`);
  };
  const stream = (n: number, dict: string, data: Uint8Array) => {
    offsets[n] = size;
    put(`${n} 0 obj\n${dict}\nstream\n`);
    put(data);
    put("\nendstream\nendobj\n");
  };

  put("%PDF-1.4\n%");
  put(new Uint8Array([0xe2, 0xe3, 0xcf, 0xd3, 0x0a]));
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const annots = link ? " /Annots [7 0 R]" : "";
  object(3, `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${f2(PW)} ${f2(PH)}] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R${annots} >>`);
  stream(4, `<< /Type /XObject /Subtype /Image /Width ${s} /Height ${r} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${jpeg.length} >>`, jpeg);
  const drawBytes = ascii.encode(draw);
  stream(5, `<<  /Length ${drawBytes.length} >>`, drawBytes);
  const title = options.title !== undefined ? ` /Title ${pdfTextString(options.title)}` : "";
  object(6, `<< /Producer (Quillmar) /Creator (Quillmar MindMap)${title} >>`);
  if (link) {
    const xa = ox + link.x * u;
    const xb = ox + (link.x + link.w) * u;
    const ya = oy + dh - link.y * u;
    const yb = oy + dh - (link.y + link.h) * u;
    const rect = [Math.min(xa, xb), Math.min(ya, yb), Math.max(xa, xb), Math.max(ya, yb)].map(f2).join(" ");
    object(7, `<< /Type /Annot /Subtype /Link /Rect [${rect}] /Border [0 0 0] /F 4 /A << /S /URI /URI ${pdfTextString(link.url)} >> >>`);
  }
  const count = link ? 7 : 6;
  const xref = size;
  let table = `xref\n0 ${count + 1}\n0000000000 65535 f \n`;
  for (let n = 1; n <= count; n++) table += `${String(offsets[n]).padStart(10, "0")} 00000 n \n`;
  put(table);
  put(`trailer\n<< /Size ${count + 1} /Root 1 0 R /Info 6 0 R >>\nstartxref\n${xref}\n%%EOF\n`);

  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}
