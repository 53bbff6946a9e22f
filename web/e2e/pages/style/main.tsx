// Test-only page (never part of the production build): the style page in a panel as wide as the study dock,
// and the creator profile drawer behind a button.
import { useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { CreatorProfileDrawer, StylePage } from "../../../ai/profile";
import "../../../styles/index.css";

function Harness() {
  const [drawer, setDrawer] = useState(false);
  useEffect(() => {
    const button = document.getElementById("open-drawer")!;
    const open = () => setDrawer(true);
    button.addEventListener("click", open);
    return () => button.removeEventListener("click", open);
  }, []);
  return (
    <>
      <StylePage />
      <CreatorProfileDrawer open={drawer} onClose={() => setDrawer(false)} />
    </>
  );
}

createRoot(document.getElementById("root")!).render(<Harness />);
