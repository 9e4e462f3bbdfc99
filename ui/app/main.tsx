// The entry. The intro's clip was started by the entry page's script as the page was parsed; the
// interface's modules are fetched, compiled and run only once the clip has its first picture on
// screen (or after a head start), as they are long tasks on the page's main thread, where the
// clip's media pipeline starts too.
import { introHeadStart } from "./start_intro";

void introHeadStart()
  .then(() => import("./start_interface"))
  .then(({ startInterface }) => startInterface());
