// Test-only page (never part of the production build): mounts the creator studio full width, as the
// workspace shows it, over one book whose text is given by the test; everything else — the cloud, the
// analysis cache, the creator pieces, the article store — is the page's own.
import { createRoot, type Root } from "react-dom/client";
import "../../../styles/index.css";
import { SECRET_KEYS, setSecret } from "../../../host/secrets";
import { CreatorStudio } from "../../../creator/studio/CreatorStudio";
import { studioServices, type StudioBook } from "../../../creator/studio/services";

export interface StudioMount {
  title: string;
  text: string;
  token: string;
}

declare global {
  interface Window {
    qmStudio: { mount(o: StudioMount): Promise<void> };
  }
}

let root: Root | null = null;

window.qmStudio = {
  async mount(o) {
    localStorage.clear();
    await setSecret(SECRET_KEYS.syncToken, o.token);
    const book: StudioBook = { id: "book-1", title: o.title, author: "作者", format: "txt", pageCount: 0, sourceRef: "", cover: null };
    const services = {
      ...studioServices,
      listBooks: () => [book],
      loadBookText: async () => ({ full: { text: o.text, truncated: false, chapters: [] }, reason: "ok" as const, pages: 0 }),
    };
    root?.unmount();
    root = createRoot(document.getElementById("root")!);
    root.render(<CreatorStudio hideTabs services={services} />);
  },
};
document.title = "studio ready";
