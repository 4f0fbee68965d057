// Runs in the head of every page before the body paints, so the editor page
// opens in the right appearance without a light flash. Only the editor page
// acts; other pages keep their own look. Once the application runs, the
// reading preferences keep "data-theme" current.
//
// Kept as plain ES5 text: it is inlined into the HTML and must not depend on
// anything the bundler provides.
export const themeBootstrapScript: string = `(function(){try{
if(!/^\\/app(\\.html)?\\/?$/.test(location.pathname))return;
var s=window.localStorage,c=s.getItem("theme"),t=s.getItem("reading");
if(c&&c.charAt(0)==='"')c=JSON.parse(c);
var r=t?JSON.parse(t):{};
var d=c==="dark"||(c!=="light"&&window.matchMedia("(prefers-color-scheme: dark)").matches);
var k=r.separateDarkTheme&&d?r.docThemeDark:r.docTheme;
document.documentElement.setAttribute("data-theme",d||k==="night"?"dark":"light");
}catch(e){}})();`;
