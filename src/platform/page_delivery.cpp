/*
 * Builds one self-contained script per message; the queue sits on window, so separate scripts
 * share it. Assigning the receiver replaces the setter and drains the queue from a zero timeout.
 * Messages arriving before that drain still queue, which keeps their order.
 */
#include "platform/page_delivery.hpp"

namespace tarnwick::platform {

std::string page_delivery_script(const std::string& json_text) {
  return "(function(m){var w=window;"
         "if(typeof "
         "w.__tarnwickReceive==='function'&&!w.__tarnwickQueue){w.__tarnwickReceive(m);return;}"
         "if(!w.__tarnwickQueue){var q=w.__tarnwickQueue=[];"
         "Object.defineProperty(w,'__tarnwickReceive',{configurable:true,get:function(){return "
         "undefined;},"
         "set:function(f){Object.defineProperty(w,'__tarnwickReceive',{value:f,writable:true,"
         "configurable:true,enumerable:true});"
         "setTimeout(function(){while(q.length){try{f(q.shift());}catch(e){console.error(e);}}"
         "delete w.__tarnwickQueue;},0);}});}"
         "w.__tarnwickQueue.push(m);})(" +
         json_text + ")";
}

}  // namespace tarnwick::platform
