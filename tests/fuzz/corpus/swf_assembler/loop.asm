constants "n", "_root"
  push "n", 0
  set_variable
again:
  push "n"
  get_variable
  push 3
  less2
  not
  if done
  jump again
done:
  stop
