// The PDF engine warmed while the shelf is idle: pdf.js and its worker are started, and a small PDF made
// here is opened, drawn and its text read, so that the first book opened finds the worker running and the
// code of parsing, font loading (Type 3 fonts, as browsers print Chinese text), drawing and text extraction
// already compiled on both sides, instead of paying for it between the click and its first page.
import { platform } from "../platform";
import { openPdfDocument } from "./opener";

/** A one-page PDF whose text is set in a Type 3 font of two glyphs drawn as paths. */
export function samplePdf(): Uint8Array {
  const glyph = (path: string) => `1000 0 0 0 1000 1000 d1 ${path} f`;
  const streams = [
    "BT /F1 24 Tf 12 40 Td (ABBA AB) Tj 0 -26 Td [(BA) -200 (AB)] TJ ET",
    glyph("100 0 m 900 0 l 900 800 l 100 800 l h"),
    glyph("100 0 m 900 0 l 500 800 l h"),
  ];
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 240 100] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
    "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a 6 0 R /b 7 0 R >> " +
      "/Encoding << /Type /Encoding /Differences [32 /space 65 /a /b] >> /FirstChar 32 /LastChar 66 /Widths [500 " +
      "0 ".repeat(32) +
      "1000 1000] /Resources << >> /ToUnicode 8 0 R >>",
    ...streams.map((s) => `<< /Length ${s.length} >>\nstream\n${s}\nendstream`),
  ];
  const cmap =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Sample def 1 begincodespacerange <00> <FF> endcodespacerange " +
    "2 beginbfchar <41> <4E66> <42> <9875> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  objects.push(`<< /Length ${cmap.length} >>\nstream\n${cmap}\nendstream`);
  let out = "%PDF-1.7\n";
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const at of offsets) out += `${String(at).padStart(10, "0")} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(out);
}

/** Starts pdf.js and its worker and runs the sample through them; failures are of no consequence. */
export async function warmPdfEngine(): Promise<void> {
  try {
    const doc = await openPdfDocument(samplePdf());
    try {
      const page = await doc.getPage(1);
      const viewport = page.getViewport({ scale: 1 });
      const canvas = platform().createCanvas(Math.ceil(viewport.width), Math.ceil(viewport.height));
      const ctx = canvas?.getContext("2d") as CanvasRenderingContext2D | null | undefined;
      if (ctx) await page.render({ canvasContext: ctx, viewport }).promise;
      await page.getTextContent();
    } finally {
      await doc.destroy();
    }
  } catch {
    // the first book pays for it
  }
}
