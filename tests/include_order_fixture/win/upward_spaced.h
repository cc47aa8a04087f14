// Against the order: win/ is at the bottom.
  #  include <ui/main_window.h>
