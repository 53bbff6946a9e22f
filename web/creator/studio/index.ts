// The creator studio: the workflow from a shelf book to published posts. The view loads on first use, so
// the page's start script does not carry it; `loadCreatorStudio` gives the module itself.
import { lazy } from "react";

export type { CreatorStudioProps } from "./CreatorStudio";
export type { StudioServices } from "./services";
export type { StudioView } from "./state";

export const loadCreatorStudio = () => import("./CreatorStudio");

/** Render inside a Suspense boundary. */
export const CreatorStudio = lazy(() => loadCreatorStudio().then((m) => ({ default: m.CreatorStudio })));
