Creator "igraph version 0.10.4"
Version 1
graph
[
  directed 0
  node
  [
    id 0
    name "Si1"
  ]
  node
  [
    id 1
    name "O2"
  ]
  node
  [
    id 2
    name "Si3"
  ]
  node
  [
    id 3
    name "H4"
  ]
  # a dangling hydrogen
  edge
  [
    source 0
    target 1
  ]
  edge
  [
    source 1
    target 2
  ]
  edge
  [
    source 2
    target 0
  ]
  edge
  [
    source 2
    target 3
    weight 0.5
  ]
]
