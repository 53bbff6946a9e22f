// Test-only page (never part of the production build): the draft editor as the export dialog uses it, with
// buttons that send replace requests (a repeated token and a fresh one) and an image opened in the lightbox.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import { DraftEditor, type ReplaceRequest } from "../../../creator/drafts";
import { ImageLightbox } from "../../../creator/workspace";
import "../../../styles/index.css";

const GENERATED = "📚 《长夜》读书笔记\n\n✍️ 最好的时光在路上。\n💭 最好的人也是。\n\n#读书笔记 #书摘";
const QUOTES = ["最好的时光在路上，最难的日子也在路上。", "慢慢来"];

function picture(): string {
  const c = document.createElement("canvas");
  c.width = 900;
  c.height = 600;
  const g = c.getContext("2d")!;
  g.fillStyle = "#0f766e";
  g.fillRect(0, 0, 900, 600);
  g.fillStyle = "#fde68a";
  g.fillRect(150, 100, 600, 400);
  return c.toDataURL("image/png");
}

function Harness() {
  const [request, setRequest] = useState<ReplaceRequest | null>(null);
  const [text, setText] = useState("");
  const [image, setImage] = useState<string | null>(null);
  return (
    <>
      <DraftEditor generated={GENERATED} platform="xiaohongshu" storageKey="xiaohongshu.b1" quotes={QUOTES} onTextChange={setText} replaceRequest={request} />
      <p>
        <button id="replace-1" type="button" onClick={() => setRequest({ token: 1, all: true, word: "最好", text: "很好" })}>
          token 1
        </button>
        <button id="replace-2" type="button" onClick={() => setRequest({ token: 2, all: true, word: "很好", text: "挺好" })}>
          token 2
        </button>
        <button id="open-image" type="button" onClick={() => setImage(picture())}>
          image
        </button>
      </p>
      <pre id="seen">{text}</pre>
      {image && <ImageLightbox src={image} alt="图片预览" onClose={() => setImage(null)} onNext={() => undefined} index={0} total={2} />}
    </>
  );
}

createRoot(document.getElementById("root")!).render(<Harness />);
