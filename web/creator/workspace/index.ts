// The creator workspace: its page-wide state, the article store and the image lightbox.
export {
  clearCreatorEditArticle,
  closeCreatorWorkspace,
  editCreatorArticle,
  getCreatorWorkspace,
  openCreatorWorkspace,
  requestCreatorBatch,
  setCreatorPlatform,
  setCreatorView,
  subscribeCreatorWorkspace,
  useCreatorWorkspace,
  type CreatorView,
  type CreatorWorkspaceState,
} from "./state";
export { ARTICLES_KEY, articleId, articlePlatformName, deleteArticle, getArticle, listArticles, readArticles, upsertArticle, type CreatorArticle } from "./articles";
export { ImageLightbox, type ImageLightboxProps } from "./ImageLightbox";
export { CreatorWorkspace } from "./CreatorWorkspace";
