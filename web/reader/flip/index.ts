// The page-turn view and the helpers other reader views share with it.
export { FlipView, type FlipMode, type FlipViewProps, type PageImage, type PagePainter, type SelectionApi, type SelectionReport } from "./FlipView";
export { MAX_PIXEL_RATIO, CANVAS_PIXEL_BUDGET, MIN_CANVAS_SCALE, currentPixelRatio, useDevicePixelRatio, canvasScale, canvasPixels } from "./pixelRatio";
export { FLIP_SPEED_KEY, DEFAULT_FLIP_SPEED, parseFlipSpeed, flipDurationMs, setFlipSpeed, getFlipSpeed, subscribeFlipSpeed, useFlipSpeed } from "./flipSpeed";
export {
  easeOutCubic,
  animationAt,
  turnDurationMs,
  releaseDecision,
  pressStep,
  dragProgress,
  smoothVelocity,
  wheelStep,
  wheelPixels,
  keyAction,
  pageBox,
  mirror,
  MIN_ANIMATION_MS,
  FLICK_VELOCITY,
  CLICK_SLOP_PX,
  CANCEL_MS,
  WHEEL_INTERVAL_MS,
  type Step,
  type KeyAction,
} from "./turnMath";
export { drawFitted } from "./paintPage";
export { paintAhead } from "./paintAhead";
export { curlStrips, STRIP_COUNT, FLIP_MAX_ANGLE, type StripBox } from "./curlStrips";
export { StripCurl, type StripCurlProps } from "./StripCurl";
export { curlShade, curlShadeOpacity } from "./effects";
export type { PageCurlRenderer, CurlRendererFactory } from "./curlRenderer";
export { createWebGLCurl } from "./webglCurl";
export { useMarksOverlay, useViewSelection, type SelectionEngine, type SelectionEngineOptions, type SelectionLayer, type UseSelectionEngine } from "./selectionSeam";
