// Page logic tests wait for what a busy machine shows late: testing-library's findBy and waitFor give it
// five seconds instead of one (a file's first render also compiles its lazily loaded parts).
import { configure } from "@testing-library/dom";

configure({ asyncUtilTimeout: 5_000 });
