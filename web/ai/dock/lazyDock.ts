// The dock and its panels load when it first opens; the reader imports only this.
import { lazy } from "react";

export const StudyDock = lazy(() => import("./StudyDock").then((m) => ({ default: m.StudyDock })));
