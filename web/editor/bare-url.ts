// The canvas and the editor choice use the links module's test for a
// paragraph that is nothing but a web address.
export { bareUrl } from "@/links/meta-parse";
