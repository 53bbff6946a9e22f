// The page the PDF engine is warmed with, made as browsers print Chinese text: every few characters in a
// Type 3 font of their own (dozens to a page, each with its encoding, widths, descriptor and ToUnicode map,
// its glyphs drawn as curves), a font set and a glyph shown for every character, lines in marked content
// with actual text spans. Opening, drawing and reading it runs the code a printed Chinese book's first page
// needs, often enough to have it compiled.

const FONTS = 24;
const GLYPHS_PER_FONT = 4;
const LINES = 24;
const PER_LINE = 28;
/** The characters of the fonts' glyphs, GLYPHS_PER_FONT to a font. */
const CHARS = "书页天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽水玉出昆冈剑号巨阙珠称夜光果珍李柰菜重芥姜海咸河淡鳞潜羽翔龙师火帝鸟官人皇始制文字乃服衣裳推位让国有虞";
/** The first character code of every font. */
const FIRST_CODE = 0x10;
const FONT_SIZE = 17.33;

export interface PdfSample {
  bytes: Uint8Array;
  /** The page's text, line by line. */
  lines: string[];
}

const hex = (n: number, digits: number) => n.toString(16).toUpperCase().padStart(digits, "0");

/** A glyph's program: an outline of four curves with a counter cut out, shaped by its place in the set. */
function glyphProgram(k: number): string {
  const a = 80 + (k % 7) * 20;
  const b = 60 + (k % 5) * 30;
  const outer = `100 ${-450} m 100 ${-450 - b} ${500 - a} -850 500 -850 c 500 ${-850 + a} 900 ${-450 - b} 900 -450 c ` +
    `900 ${-450 + b} ${500 + a} -50 500 -50 c ${500 - a} -50 100 ${-450 + b} 100 -450 c h`;
  const inner = `${300 + (k % 3) * 20} -450 m 500 ${-650 + (k % 4) * 10} l ${700 - (k % 3) * 20} -450 l 500 -250 l h`;
  return `1000 0 80 -880 920 30 d1\n${outer}\n${inner}\nf*`;
}

/** A one-page PDF of Type 3 text as browsers print it, and the text it reads as. */
export function samplePdf(): PdfSample {
  const objects: string[] = [];
  /** Adds an object; returns its number. */
  const add = (body: string) => objects.push(body);
  const stream = (text: string) => add(`<< /Length ${text.length} >>\nstream\n${text}\nendstream`);
  add("<< /Type /Catalog /Pages 2 0 R >>");
  add(""); // the page tree, once the page's number is known
  const fontRefs: number[] = [];
  for (let f = 0; f < FONTS; f++) {
    const codes = Array.from({ length: GLYPHS_PER_FONT }, (_, g) => FIRST_CODE + g);
    const procs = codes.map((_, g) => stream(glyphProgram(f * GLYPHS_PER_FONT + g)));
    const cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Adobe-Identity-UCS def /CMapType 2 def " +
      "1 begincodespacerange <00> <FF> endcodespacerange " +
      `${codes.length} beginbfchar ${codes.map((c, g) => `<${hex(c, 2)}> <${hex(CHARS.charCodeAt(f * GLYPHS_PER_FONT + g), 4)}>`).join(" ")} endbfchar ` +
      "endcmap CMapName currentdict /CMap defineresource pop end end";
    const toUnicode = stream(cmap);
    const descriptor = add(`<< /Type /FontDescriptor /FontName /AAAAA${String.fromCharCode(65 + (f % 26))}+SampleSerif /Flags 6 /ItalicAngle 0 /CapHeight -729 /StemV 80 >>`);
    fontRefs.push(
      add(
        `<< /Type /Font /Subtype /Type3 /FontMatrix [.001 0 0 -.001 0 0] /FirstChar ${FIRST_CODE} /LastChar ${FIRST_CODE + GLYPHS_PER_FONT - 1} ` +
          `/FontBBox [80 30 920 -880] /ToUnicode ${toUnicode} 0 R /FontDescriptor ${descriptor} 0 R /Widths [${codes.map(() => 1000).join(" ")}] ` +
          `/Encoding << /Type /Encoding /Differences [${FIRST_CODE} ${codes.map((_, g) => `/g${g}`).join(" ")}] >> ` +
          `/CharProcs << ${procs.map((r, g) => `/g${g} ${r} 0 R`).join(" ")} >> /Resources << >> >>`,
      ),
    );
  }
  const lines: string[] = [];
  let content = ".24 0 0 -.24 0 842 cm q 3.125 0 0 3.125 0 0 cm 0 0 0 RG 0 0 0 rg\n";
  for (let l = 0; l < LINES; l++) {
    content += `/NonStruct <</MCID ${l} >>BDC\nBT\n`;
    let line = "";
    let font = -1;
    for (let i = 0; i < PER_LINE; i++) {
      const k = (i * 7 + l * 3) % (FONTS * GLYPHS_PER_FONT);
      const f = Math.floor(k / GLYPHS_PER_FONT);
      const span = i % 5 === 2;
      if (span) content += `/Span<</ActualText <FEFF${hex(CHARS.charCodeAt(k), 4)}> >> BDC\n`;
      if (f !== font) content += `/F${f} ${FONT_SIZE} Tf\n`;
      font = f;
      content += (i === 0 ? `1 0 0 -1 8 ${48 + l * 26} Tm` : `${FONT_SIZE} 0 Td`) + ` <${hex(FIRST_CODE + (k % GLYPHS_PER_FONT), 2)}> Tj\n`;
      if (span) content += "EMC\n";
      line += CHARS[k];
    }
    content += "ET\nEMC\n";
    lines.push(line);
  }
  content += "Q";
  const contents = stream(content);
  const fonts = fontRefs.map((r, f) => `/F${f} ${r} 0 R`).join(" ");
  const page = add(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.92 842.88] /Resources << /Font << ${fonts} >> >> /Contents ${contents} 0 R >>`);
  objects[1] = `<< /Type /Pages /Kids [${page} 0 R] /Count 1 >>`;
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
  // every character of the file is ASCII: its offsets are its bytes'
  return { bytes: new TextEncoder().encode(out), lines };
}
