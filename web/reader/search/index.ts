// Searching the open book: the panel, the debounced search and the active hit.
export { SearchPanel, LISTED_HITS, SCANNED_SEARCH_WARNING, type SearchPanelProps } from "./SearchPanel";
export { useBookSearch, SEARCH_DELAY_MS, type BookSearch } from "./useBookSearch";
export { useReaderSearch, type ReaderSearch } from "./useReaderSearch";
export { hitPage, hitRange, nextHit } from "./hitPage";
