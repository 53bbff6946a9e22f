// A page of sample text laid out and painted, off screen, with the reader's type settings while the shelf
// is idle. The first book opened in a fresh program then finds the reader's font loaded (a CJK font is
// large, and the engine loads it on the first measurement or painting that needs it), its common glyphs
// drawn once and the layout code compiled, instead of paying for all that between the click and its
// first page. The faces of the page's own font that the reader's bars add are looked up the same way
// (see chromeFaces.ts). Nothing of the sample is kept.
import { TxtBook } from "../../formats";
import type { ReaderSettings } from "../../store/records";
import { currentPixelRatio } from "../flip";
import { effectiveTheme, layoutOptions } from "./theme";
import { READER_CHROME_FACES } from "./chromeFaces";

/** A chapter heading and paragraphs of common characters, full-width punctuation, digits and Latin letters. */
export const WARM_UP_SAMPLE = [
  "第一章 开始",
  "",
  "　　的一是不了人我在有他这中大来上个国到说们为子和你地出道也时年得就那要下以生会自着去之过家学对可她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公同三已老从动两长知民样现分将外但身些与高意进把法此实回二理美点月明其种声全工己话儿者向情部正名定女问力机给等几很业最间新什打便位因重被走电四第门相次东政海口使教西再平真听世气信北少关并内加化由却代军产入先山五太水万市眼体别处总才场师书比住员九笑性通目华报立马命张活难神数件安表原车白应路期叫死常提感金何更反合放做系计或司利受光王果亲界及今京务制解各任至清物台象记边共风战干接它许八特觉望直服毛林题建南度统色字请交爱让认算论百吃义科怎元社术结六功指思非流每青管夫连远资队跟带花快条院变联言权往展该领传近留红治决周保达办运武半候七必城父强步完深区即求品士转量空甚众技轻程告江语英基派满式李息写呢识极令黄德收脸钱倒未持取设始版双历越史商千片容研像找友孩站广改议形委早房音火际则首单据导影失拿网香似专石若兵弟谁校读志飞观争究包组造落视济喜离虽坏兴切整拉。",
  "　　“你好！”他说道，“今天是2024年3月5日——我们读《书》……好吗？”（Quillmar, Wi-Fi 3.5 OK）；她点头：是的、对。",
  "",
].join("\n");

/** Lays out a line of the sample in each of the reader bars' faces, one face a task, off screen. */
async function warmChromeFaces(): Promise<void> {
  const line = WARM_UP_SAMPLE.split("\n")[2].slice(0, 240) + " 0123456789 ABCabc …";
  for (const face of READER_CHROME_FACES) {
    await new Promise((next) => setTimeout(next, 0));
    // the document may be gone by the next task (a page torn down while it warms)
    if (typeof document === "undefined" || !document.body) return;
    const el = document.createElement("div");
    el.setAttribute("aria-hidden", "true");
    el.style.cssText = "position:fixed;left:-10000px;top:0;width:4000px;visibility:hidden;pointer-events:none;white-space:nowrap";
    el.style.fontSize = `${face.size}px`;
    el.style.fontWeight = String(face.weight);
    if (face.numeric) el.style.fontVariantNumeric = face.numeric;
    el.textContent = line;
    document.body.appendChild(el);
    void el.offsetWidth; // the layout that looks the face up
    el.remove();
  }
}

/**
 * Lays out and paints the sample page at the window's size, then the reader bars' faces; failures are of
 * no consequence.
 */
export function warmReader(settings: ReaderSettings): Promise<void> {
  const w = Math.max(320, Math.min(typeof window === "undefined" ? 800 : window.innerWidth, 1600));
  const h = Math.max(320, Math.min(typeof window === "undefined" ? 800 : window.innerHeight, 1200));
  const book = TxtBook.fromText(WARM_UP_SAMPLE, "utf-8");
  const options = layoutOptions(settings, effectiveTheme(settings, false).theme, false);
  let painted: Promise<unknown>;
  try {
    painted = book.render(0, w, h, currentPixelRatio(), options);
  } catch (err) {
    painted = Promise.reject(err);
  }
  return painted
    .then(
      () => book.destroy(),
      () => book.destroy(),
    )
    .then(warmChromeFaces)
    .catch(() => undefined);
}
