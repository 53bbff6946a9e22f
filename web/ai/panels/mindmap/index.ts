export { aiMindMapServices } from "./services";
