// Twenty-four Chinese classics, each linked to its page on Chinese Wikisource. Built in: no requests.
import { joinBase, storeEndpoints } from "./endpoints";
import { TOP, type BookSource, type StoreBook, type StorePage } from "./types";

interface Classic {
  title: string;
  page: string;
  author: string;
  subjects: string[];
  year?: number;
}

export const CLASSICS: readonly Classic[] = [
  { title: "红楼梦", page: "紅樓夢", author: "曹雪芹", subjects: ["四大名著", "古典小说"], year: 1791 },
  { title: "西游记", page: "西遊記", author: "吴承恩", subjects: ["四大名著", "古典小说"], year: 1592 },
  { title: "三国演义", page: "三國演義", author: "罗贯中", subjects: ["四大名著", "古典小说"], year: 1522 },
  { title: "水浒传", page: "水滸傳", author: "施耐庵", subjects: ["四大名著", "古典小说"], year: 1589 },
  { title: "论语", page: "論語", author: "孔子弟子及再传弟子", subjects: ["四书五经", "儒家"] },
  { title: "孟子", page: "孟子", author: "孟轲", subjects: ["四书五经", "儒家"] },
  { title: "大学", page: "大學", author: "曾参", subjects: ["四书五经", "儒家"] },
  { title: "中庸", page: "中庸", author: "子思", subjects: ["四书五经", "儒家"] },
  { title: "诗经", page: "詩經", author: "佚名", subjects: ["四书五经", "诗歌"] },
  { title: "道德经", page: "道德經", author: "老子", subjects: ["道家", "哲学"] },
  { title: "庄子", page: "莊子", author: "庄周", subjects: ["道家", "哲学"] },
  { title: "孙子兵法", page: "孫子兵法", author: "孙武", subjects: ["兵家", "军事"] },
  { title: "史记", page: "史記", author: "司马迁", subjects: ["史学", "二十四史"] },
  { title: "聊斋志异", page: "聊齋誌異", author: "蒲松龄", subjects: ["古典小说"] },
  { title: "儒林外史", page: "儒林外史", author: "吴敬梓", subjects: ["古典小说"] },
  { title: "官场现形记", page: "官場現形記", author: "李宝嘉", subjects: ["古典小说"] },
  { title: "镜花缘", page: "鏡花緣", author: "李汝珍", subjects: ["古典小说"] },
  { title: "楚辞", page: "楚辭", author: "屈原", subjects: ["诗歌"] },
  { title: "唐诗三百首", page: "唐詩三百首", author: "蘅塘退士", subjects: ["诗歌"] },
  { title: "宋词三百首", page: "宋詞三百首", author: "朱祖谋", subjects: ["诗歌"] },
  { title: "古文观止", page: "古文觀止", author: "吴楚材、吴调侯", subjects: ["散文"] },
  { title: "资治通鉴", page: "資治通鑑", author: "司马光", subjects: ["史学"] },
  { title: "本草纲目", page: "本草綱目", author: "李时珍", subjects: ["医学"] },
  { title: "天工开物", page: "天工開物", author: "宋应星", subjects: ["科技"] },
];

const CATEGORIES = [
  { id: TOP, label: "全部" },
  { id: "四大名著", label: "四大名著" },
  { id: "四书五经", label: "四书五经" },
  { id: "古典小说", label: "古典小说" },
  { id: "诗歌", label: "诗词" },
  { id: "史学", label: "史书" },
  { id: "哲学", label: "诸子哲学" },
];

function toBook(c: Classic, index: number): StoreBook {
  const book: StoreBook = {
    id: "wikisource:" + index,
    title: c.title,
    authors: [c.author],
    languages: ["zh"],
    downloads: 0,
    cover: null,
    epub: null,
    txt: null,
    readUrl: joinBase(storeEndpoints().wikisource, "/wiki/" + encodeURIComponent(c.page)),
    source: "wikisource",
    sourceLabel: "维基文库",
    subjects: [...c.subjects],
  };
  if (c.year !== undefined) book.year = c.year;
  return book;
}

const pick = (keep: (c: Classic) => boolean): Promise<StorePage> =>
  Promise.resolve({ books: CLASSICS.map(toBook).filter((_, i) => keep(CLASSICS[i])), next: null });

export const wikisourceSource: BookSource = {
  id: "wikisource",
  label: "维基文库·古籍",
  supportsDownload: false,
  categories: CATEGORIES,
  top: () => pick(() => true),
  search(query) {
    const q = query.trim();
    return pick((c) => c.title.includes(q) || c.author.includes(q) || c.subjects.some((s) => s.includes(q)));
  },
  byCategory(categoryId) {
    if (categoryId === TOP) return wikisourceSource.top();
    return pick((c) => c.subjects.includes(categoryId));
  },
};
