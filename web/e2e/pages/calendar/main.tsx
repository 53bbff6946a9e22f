// Test-only page (never part of the production build): the publish calendar with the studio's current copy
// as its preset, as wide as the studio's calendar view.
import { createRoot } from "react-dom/client";
import { PublishCalendar } from "../../../creator/publish";
import "../../../styles/index.css";

const preset = { platform: "xiaohongshu", title: "读完《长夜》我删掉了三个习惯", bookTitle: "长夜", topicType: "金句共鸣", hasImages: true };

createRoot(document.getElementById("root")!).render(<PublishCalendar preset={preset} defaultTopicType="金句共鸣" />);
