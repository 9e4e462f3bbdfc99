// Side-effect import that installs the tokens, the packed faces and the base rules of the page.
import "./global.css";
