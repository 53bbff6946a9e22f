// The creator's asset library. It loads with its first showing (render it inside a Suspense boundary), so
// the page's start script does not carry it; the studio's own chunk may import "./AssetLibrary" directly.
import { lazy } from "react";

export type { AssetLibraryProps } from "./AssetLibrary";

export const AssetLibrary = lazy(() => import("./AssetLibrary").then((m) => ({ default: m.AssetLibrary })));
