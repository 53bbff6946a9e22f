// Structured text: the small Markdown of model answers, the long report card as SVG, the brand strip of
// exported pictures, and Mermaid flowcharts. SVG texts are estimated, never measured.
export { BRAND, BrandWatermarkSvg, brandLine, brandWatermarkHeight, httpUrl, stripSvgLinks, SYSTEM_FONT_STACK, type BrandRecord, type BrandTone } from "./brandStrip";
export { escapeSvg, estimateCharWidth, estimateTextWidth, wrapSvgText } from "./svgText";
export { parseMarkdownBlocks, renderInlineMarkdown, stripLeadingTitle, type InlineToken, type MarkdownBlock } from "./markdown";
export { MarkdownInline, MarkdownText } from "./MarkdownText";
export { renderCardSvg, svgCardToPng, CARD_BAR_COLOURS, SVG_CARD_THEME, type SvgCard, type SvgCardBlock, type SvgCardResult, type SvgCardTheme } from "./cardSvg";
export {
  cleanFlowLabel,
  parseFlowNode,
  parseMermaidFlowchart,
  renderFlowchartSvg,
  FLOW_THEME,
  type FlowEdge,
  type FlowGraph,
  type FlowNode,
  type FlowchartOptions,
  type FlowTheme,
} from "./flowchart";
