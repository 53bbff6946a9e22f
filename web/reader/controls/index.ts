// Reader controls: keys and the Escape order, focus mode, the settings and account drawers, the shortcuts card.
export { ESCAPE_ORDER, layerRank, readerEscapeTarget, type ReaderLayer } from "./layers";
export { captureKeyAction, bubbleKeyAction, useReaderKeys, type ReaderKeyAction } from "./readerKeys";
export { useReaderLayers, type ReaderLayers, type SidePanel } from "./useReaderLayers";
export { useFocusMode, PEEK_DELAY_MS, PEEK_EDGE_PX, PEEK_HIDE_PX, type FocusMode } from "./useFocusMode";
export { ShortcutsHelp, SHORTCUT_SECTIONS } from "./ShortcutsHelp";
export { SettingsDrawer, type SettingsDrawerProps } from "./SettingsDrawer";
export { ComicExportBlock, asComicPages, clampPageField, exportRange, type ComicExportBlockProps, type ExportScope } from "./ComicExportBlock";
export { AccountDrawer } from "./AccountDrawer";
export { SegmentedControl, PillPicker, SwatchPicker, type ControlOption } from "./AppearanceControls";
export { drawerSections, FONT_OPTIONS, THEME_SWATCHES, BG_SWATCHES, FLIP_MODES, FLIP_DIRECTIONS, ENCODINGS, type DrawerSections } from "./settingsOptions";
export { usePendingSettings, SLIDER_COMMIT_MS } from "./usePendingSettings";
export { GESTURE_DEFAULTS, classifyGesture, horizontalTapZone, verticalTapZone, type GestureConfig, type GestureKind, type TapZone } from "./gestures";
export { useGestures, type GestureOptions, type GestureCallbacks } from "./useGestures";
export { usePhoneGestures, SWIPE_INTERVAL_MS } from "./usePhoneGestures";
export { ReaderChrome, stepLineHeight, type ChromeTab, type ReaderChromeProps } from "./ReaderChrome";
export { ReaderLoupe, loupePosition, loupeSourceSquare, type ReaderLoupeHandle } from "./ReaderLoupe";
